// The application object: message loop with idle processing, registry profile,
// command line, and the single-document template.
#include "ui/App.h"

#include "core/Mbcs.h"
#include "core/Untitled.h"
#include "ui/Dialog.h"
#include "ui/Document.h"
#include "ui/Frame.h"
#include "ui/RegKey.h"
#include "ui/ScrollView.h"
#include "ui/Strings.h"
#include "ui/UiIds.h"
#include <commctrl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// The application object most recently constructed and still alive. The constructor saves the
// former value in m_pPrevious and the destructor puts it back, so application objects can nest as
// long as they are destroyed in reverse order. It is null before the first one exists, and the
// accessors below pass that null on.
CUiApp* g_pApp = nullptr;
}

CUiApp* UiGetApp() { return g_pApp; }
CUiFrame* UiGetMainFrame() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

// Falls back from the given owner to the calling thread's active window and then to the main
// frame. The result can still be null, for instance before any window exists.
HWND UiOwnerWindow(HWND hOwner) {
    if (hOwner)
        return hOwner;
    if (HWND hActive = ::GetActiveWindow())
        return hActive;
    CUiFrame* pFrame = UiGetMainFrame();
    return pFrame ? pFrame->m_hWnd : nullptr;
}
HINSTANCE UiGetInstance() { return ::GetModuleHandleA(nullptr); }

// ---------------------------------------------------------------- template

CUiDocTemplate::CUiDocTemplate(UINT nIDResource, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nIDResource(nIDResource),
      m_docFactory(std::move(doc)),
      m_frameFactory(std::move(frame)),
      m_viewFactory(std::move(view)) {}

CUiDocTemplate::~CUiDocTemplate() { CloseAll(); }

void CUiDocTemplate::CloseAll() {
    // The view leaves the document's list as it goes: the frame first.
    m_pFrame.reset();
    m_pDoc.reset();
}

// Picks one newline-separated field out of the template's string resource. With "A\nB\nC", index 1
// skips past the first newline and yields "B"; index 3 finds no third newline and yields an empty
// string.
std::string CUiDocTemplate::GetDocString(int nIndex) const {
    std::string s = UiLoadString(m_nIDResource);
    size_t nStart = 0;
    for (int i = 0; i < nIndex; ++i) {
        size_t n = s.find('\n', nStart);
        if (n == std::string::npos)
            return std::string();
        nStart = n + 1;
    }
    size_t nEnd = s.find('\n', nStart);
    return s.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

bool CUiDocTemplate::CreateFrame(bool bMakeVisible) {
    m_pFrame.reset();
    m_pFrame = m_frameFactory();
    if (!m_pFrame)
        return false;
    // The frame gets a plain pointer to the document; the template stays its owner. Document and
    // view are attached before LoadFrame creates the window, so they are already in place for
    // handlers that run during creation.
    m_pFrame->AttachDocView(m_pDoc.get(), m_viewFactory ? m_viewFactory(*m_pFrame) : nullptr);
    if (!m_pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN)) {
        m_pFrame.reset();
        return false;
    }
    CUiApp* pApp = UiGetApp();
    // Only the first frame becomes the main window; a main window that is already set is kept.
    if (pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = m_pFrame.get();
    m_pFrame->RecalcLayout();
    if (bMakeVisible)
        m_pFrame->ShowWindow(SW_SHOW);
    return true;
}

// Loads into the template's single document, creating document and frame on first use. A null path
// means a new, untitled document. It returns null when the user keeps unsaved changes, when
// creation fails or when the document reports failure.
CUiDocument* CUiDocTemplate::OpenDocumentFile(const char* pszPath, bool bMakeVisible) {
    bool bDocCreated = false;
    if (m_pDoc) {
        // Asked before anything is touched, so a refusal leaves the document and its frame as they
        // were.
        if (!m_pDoc->SaveModified())
            return nullptr;
    } else {
        m_pDoc = m_docFactory();
        if (!m_pDoc)
            return nullptr;
        bDocCreated = true;
    }
    bool bFrameCreated = false;
    // A frame object whose window is already gone counts as missing, and CreateFrame replaces it.
    if (!m_pFrame || !m_pFrame->m_hWnd) {
        if (!CreateFrame(bMakeVisible)) {
            if (bDocCreated)
                m_pDoc.reset();
            return nullptr;
        }
        bFrameCreated = true;
    }
    bool bOk;
    if (!pszPath) {
        std::string strTitle = GetDocString(1);
        m_pDoc->SetTitle(strTitle.empty() ? kUntitled : strTitle.c_str());
        bOk = m_pDoc->OnNewDocument() != FALSE;
    } else {
        // The path name is set only after a successful load, so a failed one does not give the
        // document the new name.
        bOk = m_pDoc->OnOpenDocument(pszPath) != FALSE;
        if (bOk)
            m_pDoc->SetPathName(pszPath, true);
    }
    if (!bOk) {
        // A frame made for this call goes again; a frame that was there stays with
        // whatever the document made of the failure.
        if (bFrameCreated) {
            // The frame goes before the document, as in CloseAll, because its view still refers to
            // the document. A document that existed before this call is kept.
            m_pFrame.reset();
            if (bDocCreated)
                m_pDoc.reset();
        }
        return nullptr;
    }
    // The view is initialized only now, once the document holds its new content.
    if (CUiScrollView* pView = m_pFrame->GetActiveView())
        pView->OnInitialUpdate();
    m_pFrame->UpdateFrameTitle();
    return m_pDoc.get();
}

// ---------------------------------------------------------------- application

CUiApp::CUiApp(const char* pszAppName) : m_pPrevious(g_pApp) {
    g_pApp = this;
    m_hInstance = UiGetInstance();
    // The name comes from the caller, else from the string resource, else from the program's file
    // name without its last extension: "view.old.exe" gives "view.old". It is also part of the
    // registry path, so a changed name leads to a different set of stored settings.
    if (pszAppName) {
        m_strAppName = pszAppName;
    } else if (!UiLoadString(UI_IDS_APP_TITLE, m_strAppName) || m_strAppName.empty()) {
        char szPath[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
        std::string s = MbcsFileNamePart(szPath);
        size_t nDot = s.rfind('.');
        m_strAppName = nDot == std::string::npos ? s : s.substr(0, nDot);
    }
    AddCommand(UI_ID_FILE_NEW, &CUiApp::OnFileNew);
    AddCommand(UI_ID_APP_EXIT, &CUiApp::OnAppExit);
}

CUiApp::~CUiApp() {
    // Cleared before the template is released, so that the frame's destruction already sees it as
    // false.
    m_bQuitOnMainClose = false;
    m_pTemplate.reset();
    if (g_pApp == this)
        g_pApp = m_pPrevious;
}

void CUiApp::Enable3dControlsStatic() {
    INITCOMMONCONTROLSEX icc = {sizeof(icc),
                                ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
}

// The return value asks for another idle call. Run counts up from 0: call 0 updates the command UI
// and returns TRUE, call 1 returns FALSE and ends the idle round.
BOOL CUiApp::OnIdle(LONG lCount) {
    if (lCount <= 0 && m_pMainWnd)
        m_pMainWnd->OnIdleUpdateCmdUI();
    return lCount < 1;
}

// Tells whether a message should start a new idle round. Paint and timer messages do not, since
// otherwise each caret blink or timer tick would update the command UI again.
bool CUiApp::IsIdleMessage(const MSG& msg) {
    switch (msg.message) {
    case WM_PAINT:
    case WM_TIMER:
    case 0x0118:  // the system's caret-blink timer
        return false;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        // A move that leaves the pointer where it was is no user activity; a real
        // move is (the idle handler's status text depends on where the pointer is).
        if (msg.message == m_nLastMouseMsg && msg.pt.x == m_ptLastMouse.x && msg.pt.y == m_ptLastMouse.y)
            return false;
        // The message is remembered along with the position, so crossing from the client to the
        // non-client area counts as a move even at the same point.
        m_nLastMouseMsg = msg.message;
        m_ptLastMouse = msg.pt;
        return true;
    default: return true;
    }
}

bool CUiApp::PreTranslateMessage(MSG* pMsg) {
    // The loop walks a copy because IsDialogMessageA can run handlers that call AddDialog or
    // RemoveDialog, which would invalidate iterators into m_dialogs. The dialog added last is
    // asked first.
    std::vector<CUiDialog*> dialogs = m_dialogs;
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        HWND hDlg = (*it)->m_hWnd;
        if (hDlg && (pMsg->hwnd == hDlg || ::IsChild(hDlg, pMsg->hwnd)) && ::IsDialogMessageA(hDlg, pMsg))
            return true;
    }
    return m_pMainWnd && m_pMainWnd->PreTranslateMessage(pMsg);
}

// Waits for one message and handles it. False means that WM_QUIT arrived or GetMessageA failed,
// and the calling loop must end; m_nExitCode then holds the quit code or -1.
bool CUiApp::PumpMessage() {
    BOOL r = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    if (r == 0 || r == -1) {
        m_nExitCode = r == 0 ? static_cast<int>(m_msgCur.wParam) : -1;
        // An inner loop took the quit message: leave it for the outer one too.
        ::PostQuitMessage(m_nExitCode);
        return false;
    }
    // Decided before the message runs: its handler may pump others (the reading
    // routine does, for its notice), which take m_msgCur over.
    if (IsIdleMessage(m_msgCur))
        m_bIdleAgain = true;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return true;
}

// Handles what is already queued without starting idle work. On false the quit message has been
// posted again, so the caller should return to let the outer loop see it.
bool CUiApp::PumpPendingMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!PumpMessage())
            return false;
    return true;
}

int CUiApp::Run() {
    bool bIdle = true;
    LONG lIdleCount = 0;
    MSG msg;
    for (;;) {
        // Idle calls run only while the queue is empty. Once OnIdle declines, PumpMessage blocks
        // until the next message.
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = false;
        }
        do {
            if (!PumpMessage()) {
                // The loop ends here: take back the copy PumpMessage left.
                ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
                // After OnEndSession, ExitInstance has already run and must not run a second time.
                return m_bSessionEnded ? m_nExitCode : ExitInstance();
            }
            // The flag is a member, so messages handled by an inner loop also restart idling here.
            if (m_bIdleAgain) {
                m_bIdleAgain = false;
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// ExitInstance runs even when InitInstance fails, but then the message loop is never entered.
int CUiApp::WinMainBody() {
    if (!InitInstance()) {
        if (m_pMainWnd)
            m_pMainWnd->DestroyWindow();
        return ExitInstance();
    }
    return Run();
}

void CUiApp::OnEndSession() {
    if (m_bSessionEnded)
        return;
    // Set before ExitInstance, so a repeated or nested call returns at once.
    m_bSessionEnded = true;
    ExitInstance();
}

void CUiApp::AddDialog(CUiDialog* pDlg) {
    if (std::find(m_dialogs.begin(), m_dialogs.end(), pDlg) == m_dialogs.end())
        m_dialogs.push_back(pDlg);
}

void CUiApp::RemoveDialog(CUiDialog* pDlg) {
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), pDlg), m_dialogs.end());
}

// ---------------------------------------------------------------- profile

std::string CUiApp::GetSectionKeyPath(const char* pszSection) const {
    if (m_strRegistryKey.empty() || !pszSection)
        return std::string();
    return "Software\\" + m_strRegistryKey + "\\" + m_strAppName + "\\" + pszSection;
}

int CUiApp::GetProfileInt(const char* pszSection, const char* pszEntry, int nDefault) const {
    CUiRegKey key;
    if (!key.Open(GetSectionKeyPath(pszSection)))
        return nDefault;
    DWORD dwType = 0, dwValue = 0, cb = sizeof(dwValue);
    LONG r = ::RegQueryValueExA(key.Get(), pszEntry, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cb);
    // A value of another type or size is treated like a missing one.
    if (r != ERROR_SUCCESS || dwType != REG_DWORD || cb != sizeof(dwValue))
        return nDefault;
    return static_cast<int>(dwValue);
}

std::string CUiApp::GetProfileString(const char* pszSection, const char* pszEntry, const char* pszDefault) const {
    std::string strDefault = pszDefault ? pszDefault : "";
    CUiRegKey key;
    if (!key.Open(GetSectionKeyPath(pszSection)))
        return strDefault;
    DWORD dwType = 0, cb = 0;
    LONG r = ::RegQueryValueExA(key.Get(), pszEntry, nullptr, &dwType, nullptr, &cb);
    std::string s;
    if (r == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ)) {
        // Registry strings need not be stored with a terminator, hence the extra byte: three
        // stored bytes "abc" get a four-byte buffer with zero at index 3. An empty stored value
        // yields an empty string, not the default.
        std::vector<char> buf(static_cast<size_t>(cb) + 1, '\0');
        DWORD cb2 = cb;
        r = ::RegQueryValueExA(key.Get(), pszEntry, nullptr, &dwType, reinterpret_cast<BYTE*>(buf.data()), &cb2);
        if (r == ERROR_SUCCESS) {
            buf[std::min<size_t>(cb2, cb)] = '\0';
            s = buf.data();
        }
    } else {
        // Missing values and values of a non-string type both end up as the default.
        r = ERROR_FILE_NOT_FOUND;
    }
    return r == ERROR_SUCCESS ? s : strDefault;
}

BOOL CUiApp::WriteProfileInt(const char* pszSection, const char* pszEntry, int nValue) const {
    CUiRegKey key;
    if (!key.Create(GetSectionKeyPath(pszSection), KEY_WRITE))
        return FALSE;
    DWORD dwValue = static_cast<DWORD>(nValue);
    LONG r =
        ::RegSetValueExA(key.Get(), pszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    return r == ERROR_SUCCESS;
}

BOOL CUiApp::WriteProfileString(const char* pszSection, const char* pszEntry, const char* pszValue) const {
    CUiRegKey key;
    if (!key.Create(GetSectionKeyPath(pszSection), KEY_WRITE | KEY_READ))
        return FALSE;
    LONG r;
    // A null value deletes the entry, and deleting one that does not exist counts as success.
    if (!pszValue) {
        r = ::RegDeleteValueA(key.Get(), pszEntry);
        if (r == ERROR_FILE_NOT_FOUND)
            r = ERROR_SUCCESS;
    } else {
        // The size includes the terminating zero: "abc" is written as 4 bytes.
        r = ::RegSetValueExA(key.Get(), pszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                             static_cast<DWORD>(std::strlen(pszValue) + 1));
    }
    return r == ERROR_SUCCESS;
}

// ---------------------------------------------------------------- documents

void CUiApp::AddDocTemplate(std::unique_ptr<CUiDocTemplate> pTemplate) { m_pTemplate = std::move(pTemplate); }

// The wide command line: the ANSI one has a best-fit stand-in for a character
// the code page lacks, which names another file.
void CUiApp::ParseCommandLine(CCommandLineInfo& info) const {
    std::vector<std::wstring> wide = WideArguments();
    if (wide.empty()) {
        ParseCommandLine(info, __argc, __argv);
        return;
    }
    std::vector<wchar_t*> argv;
    // These pointers refer into the strings of the vector above, which must stay unchanged until
    // parsing is done.
    for (std::wstring& s : wide)
        argv.push_back(&s[0]);
    ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
}

void CUiApp::ParseCommandLine(CCommandLineInfo& info, int argc, char** argv) const {
    std::vector<std::wstring> wide;
    // A null argument becomes an empty string, so the positions still match argv.
    for (int i = 0; i < argc; ++i)
        wide.push_back(argv[i] ? SystemCodePage().ToWide(argv[i]) : std::wstring());
    std::vector<wchar_t*> pointers;
    for (std::wstring& s : wide)
        pointers.push_back(&s[0]);
    ParseCommandLine(info, argc, pointers.data());
}

void CUiApp::ParseCommandLine(CCommandLineInfo& info, int argc, wchar_t** argv) const {
    for (int i = 1; i < argc; ++i) {
        const wchar_t* psz = argv[i];
        if (!psz || psz[0] == L'/' || psz[0] == L'-')
            continue;  // switches: the program knows none
        // The first argument that is not a switch becomes the file to open; later ones are
        // ignored. With "prog /x a b" that is "a". FileOpen is set whatever PathFromWide reports,
        // and its result stays in m_nNameProblem.
        if (info.m_nShellCommand != CCommandLineInfo::FileOpen) {
            info.m_nNameProblem = PathFromWide(psz, info.m_strFileName);
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
        }
    }
}

BOOL CUiApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command is routed first, so another handler can take it; OnFileNew is called
        // directly only if none did. Neither route reports success, so the existence of a main
        // window stands for it.
        if (!OnCmdMsg(UI_ID_FILE_NEW, 0))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr;
    default: return TRUE;
    }
}

CUiDocument* CUiApp::OpenDocumentFile(const char* pszPath) {
    return m_pTemplate ? m_pTemplate->OpenDocumentFile(pszPath, true) : nullptr;
}

void CUiApp::OnFileNew() {
    if (m_pTemplate)
        m_pTemplate->OpenDocumentFile(nullptr, true);
}

void CUiApp::OnAppExit() {
    // Sends WM_CLOSE instead of destroying the window, so that leaving by command takes the same
    // path as closing the frame.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}
