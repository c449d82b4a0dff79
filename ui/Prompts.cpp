// The real prompts on the Win32 API, the installed-prompts accessor, and the
// program's message box.
#include "ui/Prompts.h"
#include "core/Mbcs.h"
#include "ui/App.h"
#include "ui/ShellItems.h"
#include "ui/Strings.h"
#include <commdlg.h>
#include <cderr.h>
#include <objbase.h>
#include <shlobj.h>
#include <algorithm>

namespace {
// Puts the program's questions on screen through the Win32 dialogs unless another IPrompts is
// installed. g_pPrompts holds the installed one, and UiPrompts chooses between it and a static
// CWin32Prompts at each call. The message box overloads lead into one another: a string id becomes
// text, the prompts in use are looked up, then icon, caption and owner are filled in. The file
// dialog is shown again until the chosen names fit its buffer, and the result is then split into
// full paths.
IPrompts* g_pPrompts = nullptr;
}  // namespace

IPrompts& UiPrompts() {
    static CWin32Prompts s_real;
    return g_pPrompts ? *g_pPrompts : s_real;
}

// Ownership stays with the caller: p has to live until another pointer is installed. Nested
// installs must be undone in reverse order, each putting back the pointer it got here.
IPrompts* UiSetPrompts(IPrompts* p) {
    IPrompts* pOld = g_pPrompts;
    g_pPrompts = p;
    return pOld;
}

int UiMessageBox(IPrompts& prompts, const std::string& strText, UINT nFlags, HWND hOwner) {
    // Tests the whole icon field, so MB_YESNO | MB_ICONQUESTION keeps its question mark while
    // plain MB_YESNO gets the warning icon.
    if ((nFlags & MB_ICONMASK) == 0)
        nFlags |= MB_ICONWARNING;
    CUiApp* pApp = UiGetApp();
    std::string strCaption = pApp && !pApp->GetAppName().empty() ? pApp->GetAppName() : "skiv";
    return prompts.MessageBox(UiOwnerWindow(hOwner), strText, strCaption, nFlags);
}

int UiMessageBox(const std::string& strText, UINT nFlags, HWND hOwner) {
    return UiMessageBox(UiPrompts(), strText, nFlags, hOwner);
}

int UiMessageBox(UINT nIDPrompt, UINT nFlags, HWND hOwner) {
    return UiMessageBox(UiLoadString(nIDPrompt), nFlags, hOwner);
}

std::string UiFilterToApi(const std::string& strFilter) {
    // An empty filter stays empty instead of becoming two NULs, which lets FileDialog pass a null
    // filter pointer.
    if (strFilter.empty())
        return std::string();
    std::string s = strFilter;
    for (size_t i = MbcsFind(s, '|'); i != std::string::npos; i = MbcsFind(s, '|', i + 1))
        s[i] = '\0';
    // The dialog reads strings until it meets an empty one, so the list must end in two NULs:
    // "Text|*.txt" gains both here, "Text|*.txt||" already has them.
    while (s.size() < 2 || s[s.size() - 1] != '\0' || s[s.size() - 2] != '\0')
        s += '\0';
    return s;
}

int CWin32Prompts::MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption, UINT nFlags) {
    return ::MessageBoxA(hOwner, strText.c_str(), strCaption.c_str(), nFlags);
}

bool CWin32Prompts::FileDialog(CFileDialogRequest& request) {
    std::string strFilter = UiFilterToApi(request.strFilter);
    std::vector<char> buf;
    OPENFILENAMEA ofn = {};
    BOOL bOk = FALSE;
    for (;;) {
        // Zeroed afresh each round, because the fit test below reads the last two bytes and
        // leftovers of a cut list would spoil it.
        buf.assign(std::max<size_t>(request.nBufferSize, MAX_PATH), '\0');
        size_t nCopy = std::min(request.strFileName.size(), buf.size() - 2);
        std::copy(request.strFileName.begin(), request.strFileName.begin() + static_cast<long>(nCopy), buf.begin());
        // Filled in again each round, since assign may have moved the buffer that lpstrFile points
        // to.
        ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = UiOwnerWindow(request.hOwner);
        ofn.lpstrFilter = strFilter.empty() ? nullptr : strFilter.c_str();
        ofn.nFilterIndex = request.nFilterIndex > 0 ? static_cast<DWORD>(request.nFilterIndex) : 0;
        ofn.lpstrFile = buf.data();
        ofn.nMaxFile = static_cast<DWORD>(buf.size());
        ofn.lpstrInitialDir = request.strInitialDir.empty() ? nullptr : request.strInitialDir.c_str();
        ofn.lpstrTitle = request.strTitle.empty() ? nullptr : request.strTitle.c_str();
        ofn.lpstrDefExt = request.strDefExt.empty() ? nullptr : request.strDefExt.c_str();
        ofn.Flags = request.dwFlags | OFN_EXPLORER;
        bOk = request.bOpen ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
        // The names chosen may not fit: some dialogs say so and drop them all
        // (the size they needed in the first two bytes, which cannot tell sizes
        // above 65,535), others cut the list where the buffer ends, filling it to
        // its last byte. Either way ask again with room for them, so that no
        // chosen file is lost.
        size_t nNeeded = 0;
        if (!bOk && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            nNeeded = static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8);
        else if (!bOk || !(request.dwFlags & OFN_ALLOWMULTISELECT) ||
                 (buf.back() == '\0' && buf[buf.size() - 2] == '\0'))
            break;
        // At least doubles, so each round offers more room even when no size was reported. From
        // 1024 bytes with 3000 needed, max(3002, 2048) gives 3002; a cut list leaves nNeeded at 0
        // and goes to 2048.
        request.nBufferSize = std::max(nNeeded + 2, buf.size() * 2);
    }
    request.files.clear();
    if (!bOk)
        return false;
    request.nFilterIndex = static_cast<int>(ofn.nFilterIndex);
    // Forces an end on the list. The first string then stops at size - 2 at the latest, so pNext
    // still points inside the buffer.
    buf.back() = '\0';
    buf[buf.size() - 2] = '\0';
    std::string strFirst = buf.data();
    const char* pNext = buf.data() + strFirst.size() + 1;
    // One file picked in a multiple-selection dialog comes back as a single full path followed by
    // an empty string, and so takes the else branch.
    if ((request.dwFlags & OFN_ALLOWMULTISELECT) && *pNext) {
        // "folder\0name\0name\0\0"
        std::string strDir = strFirst;
        if (!strDir.empty() && strDir.back() != '\\')
            strDir += '\\';
        while (*pNext) {
            std::string strName = pNext;
            request.files.push_back(strDir + strName);
            pNext += strName.size() + 1;
        }
    } else {
        request.files.push_back(strFirst);
    }
    request.strFileName = request.files.front();
    return true;
}

std::string CWin32Prompts::BrowseForFolder(HWND hOwner, const std::string& strTitle, const std::string& strInitial) {
    static bool s_bCom = false;
    if (!s_bCom) {
        ::CoInitialize(nullptr);
        s_bCom = true;
    }
    char szName[MAX_PATH] = "";
    BROWSEINFOA bi = {};
    bi.hwndOwner = UiOwnerWindow(hOwner);
    bi.pszDisplayName = szName;
    bi.lpszTitle = strTitle.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseInitCallback;
    // The shell hands this pointer to BrowseInitCallback; strInitial stays alive for the whole
    // modal call.
    bi.lParam = strInitial.empty() ? 0 : reinterpret_cast<LPARAM>(strInitial.c_str());
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    std::string strResult;
    if (pidl) {
        char szPath[MAX_PATH] = "";
        // Cancelling gives a null pidl, and an item without a file-system path fails here; both
        // leave the result empty.
        if (::SHGetPathFromIDListA(pidl, szPath))
            strResult = szPath;
    }
    FreeItemList(pidl);
    return strResult;
}

int CWin32Prompts::AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                             const std::function<int()>& show) {
    (void)strKind;
    (void)hOwner;
    (void)strText;
    // Calling an empty std::function would throw, so a missing dialog counts as a cancelled
    // question.
    return show ? show() : IDCANCEL;
}
