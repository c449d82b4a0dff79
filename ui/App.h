// The application object and the single-document arrangement.
//
// CUiApp: owns the message loop (GetMessage / accelerators / modeless dialogs /
//   dispatch) with idle processing: OnIdle(0), OnIdle(1), ... while the queue is
//   empty and OnIdle returns TRUE; the next input message starts again at 0, also
//   when a handler pumps further messages before it returns.
//   Paints and timer ticks never restart idle processing, nor a mouse move that
//   leaves the pointer where it was. It keeps the registry profile
//   (HKCU\Software\<key>\<app name>\<section>), the document template, and is the
//   last stop of command routing (UI_ID_FILE_NEW and UI_ID_APP_EXIT are its own).
// CUiDocTemplate: one document, one frame, one view, made on the first new or
//   open and reused after that.
// CCommandLineInfo / ParseCommandLine: the first plain argument names a file.
#pragma once
#include "core/CodePageNames.h"
#include "ui/CmdTarget.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CUiDocument;
class CUiFrame;
class CUiScrollView;
class CUiDialog;

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    // Why m_strFileName may not be used (core/CodePageNames.h); kNone when it may.
    ENameProblem m_nNameProblem = ENameProblem::kNone;
};

class CUiDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<CUiDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CUiFrame>()>;
    // The view is made for the frame just made, which will own it.
    using ViewFactory = std::function<std::unique_ptr<CUiScrollView>(CUiFrame& frame)>;

    CUiDocTemplate(UINT nIDResource, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CUiDocTemplate();

    template <class TDoc, class TFrame, class TView>
    static std::unique_ptr<CUiDocTemplate> Make(UINT nIDResource) {
        return std::make_unique<CUiDocTemplate>(
            nIDResource, [] { return std::unique_ptr<CUiDocument>(new TDoc); },
            [] { return std::unique_ptr<CUiFrame>(new TFrame); },
            [](CUiFrame&) { return std::unique_ptr<CUiScrollView>(new TView); });
    }

    // nullptr: a new document (OnNewDocument); else OnOpenDocument(path), then
    // SetPathName. Makes document, frame and view the first time; the frame is
    // shown only when bMakeVisible. Returns nullptr on failure.
    CUiDocument* OpenDocumentFile(const char* pszPath, bool bMakeVisible = true);

    CUiDocument* GetDocument() const { return m_pDoc.get(); }
    CUiFrame* GetFrame() const { return m_pFrame.get(); }
    UINT GetResourceID() const { return m_nIDResource; }
    // Field n of the document string ("skiv\nUntitled\n..."): 0 window title,
    // 1 name of a new document; empty when absent.
    std::string GetDocString(int nIndex) const;
    // Destroys frame (and view) and document.
    void CloseAll();

private:
    bool CreateFrame(bool bMakeVisible);
    UINT m_nIDResource;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::unique_ptr<CUiDocument> m_pDoc;
    std::unique_ptr<CUiFrame> m_pFrame;
};

class CUiApp : public CCmdTarget {
public:
    // nullptr: the title is string UI_IDS_APP_TITLE, else the executable's base name.
    explicit CUiApp(const char* pszAppName = nullptr);
    ~CUiApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_nExitCode; }
    // Base: at count 0 the frame's tool-bar buttons are updated; TRUE for count 0.
    virtual BOOL OnIdle(LONG lCount);
    // The message loop until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // InitInstance, Run when it succeeded, else ExitInstance: the WinMain body.
    int WinMainBody();

    // One message: GetMessage, PreTranslateMessage, Translate, Dispatch. FALSE on
    // WM_QUIT (which is posted again, so an outer loop sees it too).
    bool PumpMessage();
    // Carries out what is queued already, so that a notice paints before a long
    // piece of work holds the thread; a WM_QUIT stays queued for the loop, and the
    // result is then false.
    bool PumpPendingMessages();
    virtual bool PreTranslateMessage(MSG* pMsg);
    // Whether msg starts idle processing anew.
    virtual bool IsIdleMessage(const MSG& msg);

    // Registry profile.
    void SetRegistryKey(const char* pszKey) { m_strRegistryKey = pszKey ? pszKey : ""; }
    int GetProfileInt(const char* pszSection, const char* pszEntry, int nDefault) const;
    std::string GetProfileString(const char* pszSection, const char* pszEntry, const char* pszDefault = "") const;
    BOOL WriteProfileInt(const char* pszSection, const char* pszEntry, int nValue) const;
    // pszValue nullptr removes the value.
    BOOL WriteProfileString(const char* pszSection, const char* pszEntry, const char* pszValue) const;
    // "Software\<key>\<app>\<section>", relative to HKEY_CURRENT_USER.
    std::string GetSectionKeyPath(const char* pszSection) const;

    // Common controls with their classes; stands for the three-dimensional look.
    void Enable3dControlsStatic();

    void AddDocTemplate(std::unique_ptr<CUiDocTemplate> pTemplate);
    CUiDocTemplate* GetDocTemplate() const { return m_pTemplate.get(); }
    void ParseCommandLine(CCommandLineInfo& info) const;
    void ParseCommandLine(CCommandLineInfo& info, int argc, char** argv) const;
    // The wide arguments, each converted as a name from outside is.
    void ParseCommandLine(CCommandLineInfo& info, int argc, wchar_t** argv) const;
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual CUiDocument* OpenDocumentFile(const char* pszPath);

    // Windows ends the session while the program runs: the process is ended
    // right after the frame answers, so the loop never returns and the exit work
    // (saving the settings) is done here instead, once.
    void OnEndSession();

    // Framework commands.
    void OnFileNew();  // UI_ID_FILE_NEW
    void OnAppExit();  // UI_ID_APP_EXIT

    // Modeless dialogs get IsDialogMessage in the loop; modal ones in PumpMessage.
    void AddDialog(CUiDialog* pDlg);
    void RemoveDialog(CUiDialog* pDlg);

    const std::string& GetAppName() const { return m_strAppName; }

    HINSTANCE m_hInstance = nullptr;
    CUiFrame* m_pMainWnd = nullptr;  // set when the template makes its frame
    std::string m_strRegistryKey;
    std::string m_strAppName;        // caption of message boxes, profile name
    bool m_bQuitOnMainClose = true;  // destroying the main frame posts WM_QUIT
    int m_nExitCode = 0;
    MSG m_msgCur = {};             // the message PumpMessage took last
    bool m_bSessionEnded = false;  // ExitInstance ran for the end of the session

private:
    std::unique_ptr<CUiDocTemplate> m_pTemplate;
    std::vector<CUiDialog*> m_dialogs;
    CUiApp* m_pPrevious = nullptr;
    POINT m_ptLastMouse = {-1, -1};
    UINT m_nLastMouseMsg = 0;
    // A message that starts idle processing anew was pumped, by the loop or by a
    // pump inside a handler, since the loop last looked.
    bool m_bIdleAgain = false;
};

// The application object in use (the one constructed last and still alive).
CUiApp* UiGetApp();
// The application's main frame, or nullptr.
CUiFrame* UiGetMainFrame();
// Whom a box or dialog belongs to: hOwner, else the active window, else the main
// frame (nullptr when there is none of them).
HWND UiOwnerWindow(HWND hOwner);
// The module the resources come from.
HINSTANCE UiGetInstance();
