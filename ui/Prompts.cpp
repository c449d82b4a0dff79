// The real prompts on the Win32 API, the installed-prompts accessor, and the
// program's message box.
#include "ui/Prompts.h"
#include "core/CodePageNames.h"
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

namespace {

std::wstring Wide(const std::string& str) { return SystemCodePage().ToWide(str); }

// Wine's wide dialog writes every name chosen whatever nMaxFile says, past the
// buffer's end (where Windows reports FNERR_BUFFERTOOSMALL). Under Wine, just
// before the dialog takes its OK, the names are given a buffer that holds what
// the name field and the folder can make; the dialog writes through the caller's
// structure, so it finds the new one there.
struct CChooserRoom {
    OPENFILENAMEW* pOfn = nullptr;
    std::vector<wchar_t>* pBuffer = nullptr;
    WNDPROC pfnDialog = nullptr;
};
const wchar_t kChooserRoomProp[] = L"skiv.chooser.room";

LRESULT CALLBACK ChooserDialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pRoom = static_cast<CChooserRoom*>(::GetPropW(hDlg, kChooserRoomProp));
    if (!pRoom)
        return ::DefWindowProcW(hDlg, nMsg, wParam, lParam);
    if (nMsg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // Each name stands in the field, quoted, at least as long as it will be
        // written; the folder comes once. Twice the field is room to spare.
        const size_t nTypedNames = static_cast<size_t>(::SendMessageW(hDlg, CDM_GETSPEC, 0, 0));
        const size_t nFolder = static_cast<size_t>(::SendMessageW(hDlg, CDM_GETFOLDERPATH, 0, 0));
        const size_t nRoom = nFolder + 2 * nTypedNames + MAX_PATH + 2;
        if (nRoom > pRoom->pOfn->nMaxFile) {
            pRoom->pBuffer->assign(nRoom, L'\0');
            pRoom->pOfn->lpstrFile = pRoom->pBuffer->data();
            pRoom->pOfn->nMaxFile = static_cast<DWORD>(nRoom);
        }
    }
    const WNDPROC pfnDialog = pRoom->pfnDialog;
    if (nMsg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnDialog));
        ::RemovePropW(hDlg, kChooserRoomProp);
    }
    return ::CallWindowProcW(pfnDialog, hDlg, nMsg, wParam, lParam);
}

UINT_PTR CALLBACK ChooserHook(HWND hChild, UINT nMsg, WPARAM, LPARAM lParam) {
    if (nMsg == WM_INITDIALOG) {
        auto* pOfn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        ::SetPropW(hChild, kChooserRoomProp, reinterpret_cast<HANDLE>(pOfn->lCustData));
    } else if (nMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
        auto* pRoom = static_cast<CChooserRoom*>(::GetPropW(hChild, kChooserRoomProp));
        const HWND hDlg = ::GetParent(hChild);
        if (pRoom && hDlg && !pRoom->pfnDialog) {
            ::SetPropW(hDlg, kChooserRoomProp, pRoom);
            pRoom->pfnDialog = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChooserDialogProc)));
        }
    } else if (nMsg == WM_DESTROY) {
        ::RemovePropW(hChild, kChooserRoomProp);
    }
    return 0;
}

bool UnderWine() {
    const HMODULE hNtdll = ::GetModuleHandleA("ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version");
}

}  // namespace

void SplitChosenFiles(const wchar_t* pszChosen, bool bMultiple, CChosenFiles& chosen) {
    chosen = CChosenFiles();
    std::vector<std::wstring> paths;
    const std::wstring strFirst = pszChosen;
    const wchar_t* pNext = pszChosen + strFirst.size() + 1;
    if (bMultiple && *pNext) {
        // "folder\0name\0name\0\0"
        std::wstring strDir = strFirst;
        if (!strDir.empty() && strDir.back() != L'\\')
            strDir += L'\\';
        while (*pNext) {
            const std::wstring strName = pNext;
            paths.push_back(strDir + strName);
            pNext += strName.size() + 1;
        }
    } else {
        paths.push_back(strFirst);
    }
    for (const std::wstring& strPath : paths) {
        std::string strAnsi;
        const ENameProblem nProblem = PathFromWide(strPath.c_str(), strAnsi);
        if (nProblem == ENameProblem::kNone)
            chosen.files.push_back(strAnsi);
        else
            chosen.refused.emplace_back(strAnsi, nProblem);
    }
}

void ShowRefusedNames(IPrompts& prompts, const std::vector<std::pair<std::string, ENameProblem>>& refused,
                      HWND hOwner) {
    for (const ENameProblem nProblem : {ENameProblem::kCodePage, ENameProblem::kTrailing}) {
        std::string strNames;
        for (const auto& r : refused)
            if (r.second == nProblem)
                strNames += (strNames.empty() ? "" : "\n") + r.first;
        if (!strNames.empty())
            UiMessageBox(prompts, strNames + "\n\n" + NameProblemMessage(nProblem), MB_OK, hOwner);
    }
}

bool CWin32Prompts::FileDialog(CFileDialogRequest& request) {
    // The wide dialog: the ANSI one hands back a best-fit stand-in for a name the
    // code page cannot hold, which names another file or none.
    const std::string strApiFilter = UiFilterToApi(request.strFilter);
    const std::wstring strFilter =
        strApiFilter.empty() ? std::wstring() : SystemCodePage().ToWide(strApiFilter);  // its NULs stay NULs
    const std::wstring strInitialDir = Wide(request.strInitialDir);
    const std::wstring strTitle = Wide(request.strTitle);
    const std::wstring strDefExt = Wide(request.strDefExt);
    const std::wstring strFileName = Wide(request.strFileName);
    std::vector<wchar_t> buf, room;
    OPENFILENAMEW ofn = {};
    CChooserRoom chooserRoom;
    const bool bMakeRoom = (request.dwFlags & OFN_ALLOWMULTISELECT) && UnderWine();
    BOOL bOk = FALSE;
    for (;;) {
        buf.assign(std::max<size_t>(request.nBufferSize, MAX_PATH), L'\0');
        size_t nCopy = std::min(strFileName.size(), buf.size() - 2);
        std::copy(strFileName.begin(), strFileName.begin() + static_cast<long>(nCopy), buf.begin());
        ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = UiOwnerWindow(request.hOwner);
        ofn.lpstrFilter = strFilter.empty() ? nullptr : strFilter.c_str();
        ofn.nFilterIndex = request.nFilterIndex > 0 ? static_cast<DWORD>(request.nFilterIndex) : 0;
        ofn.lpstrFile = buf.data();
        ofn.nMaxFile = static_cast<DWORD>(buf.size());
        ofn.lpstrInitialDir = strInitialDir.empty() ? nullptr : strInitialDir.c_str();
        ofn.lpstrTitle = strTitle.empty() ? nullptr : strTitle.c_str();
        ofn.lpstrDefExt = strDefExt.empty() ? nullptr : strDefExt.c_str();
        ofn.Flags = request.dwFlags | OFN_EXPLORER;
        if (bMakeRoom) {
            chooserRoom = CChooserRoom();
            chooserRoom.pOfn = &ofn;
            chooserRoom.pBuffer = &room;
            ofn.lCustData = reinterpret_cast<LPARAM>(&chooserRoom);
            ofn.lpfnHook = ChooserHook;
            ofn.Flags |= OFN_ENABLEHOOK | OFN_ENABLESIZING;
        }
        bOk = request.bOpen ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
        // The names may have gone into the room made for them.
        if (ofn.lpstrFile != buf.data())
            buf.swap(room);
        // The names chosen may not fit: some dialogs say so and drop them all
        // (the size they needed in the first character, which cannot tell sizes
        // above 65,535), others cut the list where the buffer ends, filling it to
        // its last character. Either way ask again with room for them, so that
        // no chosen file is lost.
        size_t nNeeded = 0;
        if (!bOk && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            nNeeded = static_cast<unsigned short>(buf[0]);
        else if (!bOk || !(request.dwFlags & OFN_ALLOWMULTISELECT) ||
                 (buf.back() == L'\0' && buf[buf.size() - 2] == L'\0'))
            break;
        request.nBufferSize = std::max(nNeeded + 2, buf.size() * 2);
    }
    request.files.clear();
    if (!bOk)
        return false;
    request.nFilterIndex = static_cast<int>(ofn.nFilterIndex);
    buf.back() = L'\0';
    buf[buf.size() - 2] = L'\0';
    CChosenFiles chosen;
    SplitChosenFiles(buf.data(), (request.dwFlags & OFN_ALLOWMULTISELECT) != 0, chosen);
    // A name the program would read or write as another file is refused here,
    // where it comes in, as if it had not been chosen.
    ShowRefusedNames(*this, chosen.refused, request.hOwner);
    if (chosen.files.empty())
        return false;
    request.files = chosen.files;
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
    bi.lParam = strInitial.empty() ? 0 : reinterpret_cast<LPARAM>(strInitial.c_str());
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    std::string strResult;
    ENameProblem nProblem = ENameProblem::kNone;
    const bool bPath = PathFromItemList(pidl, strResult, nProblem);
    FreeItemList(pidl);
    if (bPath && nProblem != ENameProblem::kNone) {
        ShowRefusedNames(*this, {{strResult, nProblem}}, hOwner);
        return std::string();
    }
    return bPath ? strResult : std::string();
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
