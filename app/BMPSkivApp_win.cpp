/*
 * Start-up runs from InitInstance into StartWithCommandLine, which does not open a file named on
 * the command line but leaves its resolved name in m_strPendingFile. OnIdle opens that file later,
 * on the first pass that reaches count 2, when the window is already shown. Two more flags link
 * the methods: m_bInitialized, set as the last start-up step, lets ExitInstance save the settings,
 * and m_bIdleReached carries a note from OnIdle to TakeIdleNote. Status texts go on to the main
 * frame, and Help opens a page whose name is derived from the program's own path.
 */
#include "app/BMPSkivApp.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "app/MainFrame.h"
#include "core/Mbcs.h"
#include "core/Platform.h"
#include "document/BMPSkivDoc.h"
#include "res/resource.h"
#include "ui/Frame.h"
#include "ui/Prompts.h"
#include "ui/ShellItems.h"
#include "ui/Strings.h"
#include "view/BMPSkivView.h"

const char* const kCommandLineNameError = "ドロップされたファイル名の解析に失敗しました";
const char* const kHelpMissingFormat = "ヘルプ ファイルが見つかりません。\n%s";
const char* const kHelpOpenFailedFormat = "ヘルプ ファイルを開けませんでした。\n%s";

CAboutDlg::CAboutDlg(HWND hParent) : CUiDialog(IDD_ABOUTBOX, hParent) {}

CBMPSkivApp::CBMPSkivApp() {
    AddCommand(ID_APP_ABOUT, &CBMPSkivApp::OnAppAbout);
    AddCommand(ID_HELP_CONTENTS, &CBMPSkivApp::OnHelpContents);
}

CBMPSkivApp::~CBMPSkivApp() = default;

// The cast gives null while there is no main window as well as for a window of another kind, so
// callers test the result before using it.
CMainFrame* CBMPSkivApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

CBMPSkivDoc* CBMPSkivApp::GetDocument() const {
    CUiDocTemplate* pTemplate = GetDocTemplate();
    return pTemplate ? dynamic_cast<CBMPSkivDoc*>(pTemplate->GetDocument()) : nullptr;
}

void CBMPSkivApp::SetStatusText(const char* pszText) {
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetStatusText(pszText);
}

// Reading the note clears it, so each return to idle is reported at most once, until OnIdle sets
// it again.
bool CBMPSkivApp::TakeIdleNote() {
    if (!m_bIdleReached) return false;
    m_bIdleReached = FALSE;
    return true;
}

BOOL CBMPSkivApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey(kSettingsRegistryKey);
    // A relative name on the command line means the folder skiv was started in;
    // the settings make the stored working folder current, so make it full first.
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen && info.m_nNameProblem == ENameProblem::kNone) {
        char szFull[MAX_PATH + 1];
        DWORD n = ::GetFullPathNameA(info.m_strFileName.c_str(), sizeof(szFull), szFull, nullptr);
        // When the buffer is too small the call returns the size it needs instead of the length
        // written, so such a result is dropped and the name stays as it was given.
        if (n > 0 && n < sizeof(szFull)) info.m_strFileName = szFull;
    }
    LoadSettingsFromProfile();
    // The application is passed twice because it is both the settings and the document's host.
    AddDocTemplate(MakeSkivDocTemplate<CMainFrame, CBMPSkivView>(*this, *this, UiPrompts()));
    return StartWithCommandLine(info);
}

BOOL CBMPSkivApp::StartWithCommandLine(CCommandLineInfo& info) {
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen && info.m_nNameProblem == ENameProblem::kNone) {
        char szPath[MAX_PATH + 1] = "";
        if (!GetLongPathFromShell(info.m_strFileName.c_str(), szPath, &info.m_nNameProblem)) {
            UiMessageBox(kCommandLineNameError, MB_OK);
            return FALSE;
        }
        // Resolving can find a problem that parsing did not, since the long form may differ from
        // the name given. Only a usable name becomes pending; otherwise the long form is kept for
        // the message below.
        if (info.m_nNameProblem == ENameProblem::kNone) {
            m_strPendingFile = szPath;
            m_bPendingFile = TRUE;
        } else {
            info.m_strFileName = szPath;
        }
    }
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // By that name another file, or none, would be read: the program starts
        // without it, as after a file that cannot be read.
        if (info.m_nNameProblem != ENameProblem::kNone)
            UiMessageBox(info.m_strFileName + "\n\n" + NameProblemMessage(info.m_nNameProblem), MB_OK);
        // Whether the file is pending or refused, start-up goes on with an empty document. A
        // pending file is left to OnIdle.
        info.m_nShellCommand = CCommandLineInfo::FileNew;
    }
    if (!ProcessShellCommand(info)) return FALSE;

    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame) return FALSE;
    ::DragAcceptFiles(pFrame->m_hWnd, TRUE);
    pFrame->BuildStoredSelectionMenus(FALSE);
    pFrame->ShowWindow(SW_SHOW);
    ::UpdateWindow(pFrame->m_hWnd);
    // Set only after every step has succeeded, so a start that ended early does not write settings
    // on exit.
    m_bInitialized = TRUE;
    return TRUE;
}

// Returning TRUE asks for another pass with a higher count. Counts 0 and 1 therefore lead on to 2,
// where the first-time work is done once, and the pass after that reaches the idle message and the
// note.
BOOL CBMPSkivApp::OnIdle(LONG lCount) {
    CUiApp::OnIdle(lCount);
    if (lCount < 2) return TRUE;
    if (m_bFirstIdle) {
        if (m_bPendingFile) {
            // Cleared before the call, so an idle pass nested inside the opening would not open
            // the same file again.
            m_bPendingFile = FALSE;
            OpenDocumentFile(m_strPendingFile.c_str());
            // The bars were brought up to date at count 0, before the picture came:
            // bring them up to date again, or they stay stale until the next input.
            if (m_pMainWnd) m_pMainWnd->OnIdleUpdateCmdUI();
        }
        m_bFirstIdle = FALSE;
        return TRUE;
    }
    CMainFrame* pFrame = GetMainFrame();
    CBMPSkivDoc* pDoc = GetDocument();
    if (pFrame && !::IsRectEmpty(&pFrame->m_rcViewOnScreen) && pDoc && !pDoc->m_picture.IsEmpty() &&
        !pDoc->m_bSelected) {
        // With a picture but no selection, the idle message replaces the status text once the
        // cursor has left the view's area on screen. The frame skips a text that is already
        // showing, so repeated passes are cheap.
        POINT pt;
        if (::GetCursorPos(&pt) && !::PtInRect(&pFrame->m_rcViewOnScreen, pt))
            pFrame->SetStatusText(UiLoadString(IDS_IDLE_MESSAGE).c_str());
    }
    m_bIdleReached = TRUE;
    return FALSE;
}

int CBMPSkivApp::ExitInstance() {
    if (m_bInitialized) SaveSettingsToProfile();
    return CUiApp::ExitInstance();
}

void CBMPSkivApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr);
    dlg.DoModal();
}

std::string CBMPSkivApp::HelpPagePath() {
    std::string strPath = PlatformExecutablePath();
    if (strPath.empty()) return std::string();
    // The search must know double-byte characters, because in Japanese text the second byte of a
    // character can equal a backslash.
    size_t nName = MbcsReverseFind(strPath, '\\');
    size_t nDot = MbcsReverseFind(strPath, '.');
    // A dot counts as the start of an extension only after the last backslash. "C:\my.apps\skiv"
    // has its dot at 5 and its last backslash at 10, so nothing is cut and the result is
    // "C:\my.apps\skiv.html".
    if (nDot != std::string::npos && (nName == std::string::npos || nDot > nName)) strPath.resize(nDot);
    return strPath + ".html";
}

void CBMPSkivApp::OnHelpContents() {
    std::string strPage = HelpPagePath();
    DWORD dwAttr = strPage.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(strPage.c_str());
    if (dwAttr == INVALID_FILE_ATTRIBUTES || (dwAttr & FILE_ATTRIBUTE_DIRECTORY)) {
        UiMessageBox(UiFormat(kHelpMissingFormat, strPage.c_str()), MB_OK);
        return;
    }
    HWND hOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    HINSTANCE h = ::ShellExecuteA(hOwner, "open", strPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32; the result is not a real handle.
    if (reinterpret_cast<INT_PTR>(h) <= 32) UiMessageBox(UiFormat(kHelpOpenFailedFormat, strPage.c_str()), MB_OK);
}

// On failure pszOut holds an empty string and *pProblem is left untouched, so a caller must look
// at the return value first.
BOOL GetLongPathFromShell(const char* pszName, char* pszOut, ENameProblem* pProblem) {
    pszOut[0] = '\0';
    // The desktop folder parses only full names; a name relative to the current
    // folder (as typed in a console) is made full first.
    char szFull[MAX_PATH + 1];
    DWORD n = ::GetFullPathNameA(pszName, sizeof(szFull), szFull, nullptr);
    if (n == 0 || n >= sizeof(szFull)) return FALSE;

    LPITEMIDLIST pidl = PathToItemList(szFull);
    if (!pidl) return FALSE;
    // The long names may hold what the short ones did not.
    std::string strLong;
    ENameProblem nProblem = ENameProblem::kNone;
    const bool bOk = PathFromItemList(pidl, strLong, nProblem) && strLong.size() <= MAX_PATH;
    // Freed before the result is tested, so both outcomes release the list.
    FreeItemList(pidl);
    if (!bOk) return FALSE;
    std::memcpy(pszOut, strLong.c_str(), strLong.size() + 1);
    if (pProblem) *pProblem = nProblem;
    return TRUE;
}
