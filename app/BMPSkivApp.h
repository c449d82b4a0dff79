// CBMPSkivApp: the application object. It holds every setting for the whole run
// (CSettings), starts the program (settings, working folder, the single-document
// template, the command line), opens a file named on the command line once the
// window is up and idle, saves the settings at the end when start-up completed,
// and answers About and Help.
#pragma once
#include <memory>
#include <string>

#include "batch/BatchDlg.h"
#include "core/CodePageNames.h"
#include "document/BMPSkivDoc.h"
#include "document/StatusSink.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/App.h"
#include "ui/Dialog.h"
#include "ui/Prompts.h"

class CMainFrame;
class CBMPSkivView;

// The one template of the program. The document gets the settings, the host and
// the prompts, and the batch dialog for its batch command; each frame gets the
// settings, and its view the settings, that frame as its host and the prompts.
// Tests put kinds of their own in.
template <class TFrame, class TView, class TDoc = CBMPSkivDoc>
std::unique_ptr<CUiDocTemplate> MakeSkivDocTemplate(CSettings& settings, IDocumentHost& host, IPrompts& prompts) {
    return std::make_unique<CUiDocTemplate>(
        IDR_MAINFRAME,
        [&settings, &host, &prompts] {
            auto pDoc = std::make_unique<TDoc>(settings, host, prompts);
            pDoc->m_showBatchDialog = ShowBatchDialog;
            return std::unique_ptr<CUiDocument>(std::move(pDoc));
        },
        [&settings] { return std::unique_ptr<CUiFrame>(new TFrame(settings)); },
        [&settings, &prompts](CUiFrame& frame) {
            return std::unique_ptr<CUiScrollView>(new TView(settings, static_cast<TFrame&>(frame), prompts));
        });
}

// The application is the document's host: the status line is its main frame's,
// and it notes each return to idle.
class CBMPSkivApp : public CUiApp, public CSettings, public IDocumentHost {
public:
    CBMPSkivApp();
    ~CBMPSkivApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    void OnAppAbout();      // ID_APP_ABOUT
    void OnHelpContents();  // ID_HELP_CONTENTS

    // The settings through the profile of this application object (registry key
    // HKCU\Software\<key>\<title>\Settings). Loading also makes a stored working
    // folder current.
    void LoadSettingsFromProfile();
    void SaveSettingsToProfile();

    // The start-up steps after the command line was parsed: resolving its file
    // name, the template's first document and frame, drops, the stored-selection
    // menus and showing the window. FALSE ends the program.
    BOOL StartWithCommandLine(CCommandLineInfo& info);

    // The help page beside the program: <exe name>.html.
    static std::string HelpPagePath();

    // IDocumentHost.
    void SetStatusText(const char* pszText) override;
    void RunPendingMessages() override { PumpPendingMessages(); }
    bool TakeIdleNote() override;

    CMainFrame* GetMainFrame() const;
    CBMPSkivDoc* GetDocument() const;

    std::string m_strPendingFile;
    BOOL m_bPendingFile = FALSE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bIdleReached = FALSE;
    // Set until the first idle pass that reaches count 2.
    BOOL m_bFirstIdle = TRUE;
};

// The full path of a file with the long form of every name in it, through the
// shell's parsing of a display name. out holds MAX_PATH bytes. A relative name is
// taken against the current folder first. FALSE when the shell cannot resolve it.
// pProblem (if given) gets why the long path may not be used (a long name the
// code page cannot hold, or one ending in "." or " ").
BOOL GetLongPathFromShell(const char* pszName, char* pszOut, ENameProblem* pProblem = nullptr);

// Shown when the command-line name cannot be resolved.
extern const char* const kCommandLineNameError;  // "ドロップされたファイル名の解析に失敗しました"
// Help: the page is missing / the shell could not open it ("%s" is its path).
extern const char* const kHelpMissingFormat;
extern const char* const kHelpOpenFailedFormat;

class CAboutDlg : public CUiDialog {
public:
    explicit CAboutDlg(HWND hParent = nullptr);
};
