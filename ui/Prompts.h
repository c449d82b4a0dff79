// Every question the program puts to the user goes through IPrompts: message
// boxes, the common file dialogs, the folder browser and any custom modal question
// (such as the batch run's overwrite question). CWin32Prompts is the real one; an
// in-process test installs a scripted one (ui/ScriptedPrompts.h) with
// UiSetPrompts or CPromptsScope and reads back what was asked.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/CodePageNames.h"

// One common file dialog, in and out.
struct CFileDialogRequest {
    bool bOpen = true;          // Open dialog, else Save As
    HWND hOwner = nullptr;      // nullptr: the main frame
    std::string strTitle;       // empty: the dialog's own title
    std::string strFilter;      // "description|patterns|...||"; "|" found double-byte aware
    std::string strInitialDir;  // empty: the process's current folder
    std::string strDefExt;      // without the dot; empty: none
    DWORD dwFlags = 0;          // OFN_* (OFN_EXPLORER is always added)
    int nFilterIndex = 1;       // in: entry to preselect (1-based); out: entry chosen
    std::string strFileName;    // in: initial name; out: the chosen path (first one)
    // Bytes for the chosen name(s). When a multiple selection does not fit, the
    // dialog is shown again with a larger buffer; out: the size that served.
    size_t nBufferSize = 1024;
    std::vector<std::string> files;  // out: every chosen full path (also for one file)
};

class IPrompts {
public:
    virtual ~IPrompts() = default;

    // A message box; returns IDOK, IDYES, IDNO, IDCANCEL, ...
    virtual int MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption, UINT nFlags) = 0;

    // Runs an Open or Save As dialog; true when the user confirmed.
    virtual bool FileDialog(CFileDialogRequest& request) = 0;

    // The shell folder browser (file-system folders only) opened at strInitial
    // (may be empty); returns the chosen folder or an empty text on cancel.
    virtual std::string BrowseForFolder(HWND hOwner, const std::string& strTitle, const std::string& strInitial) = 0;

    // A question with a dialog of the program's own (strKind names it, e.g.
    // "overwrite"); the real implementation calls show() and returns its result,
    // a scripted one records strText and answers instead.
    virtual int AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                          const std::function<int()>& show) = 0;
};

// The real implementation on the Win32 API.
class CWin32Prompts : public IPrompts {
public:
    int MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption, UINT nFlags) override;
    bool FileDialog(CFileDialogRequest& request) override;
    std::string BrowseForFolder(HWND hOwner, const std::string& strTitle, const std::string& strInitial) override;
    int AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                  const std::function<int()>& show) override;
};

// The prompts in use: the installed one, else a process-wide CWin32Prompts.
IPrompts& UiPrompts();
// Installs p (nullptr: back to the real one); returns the previous installation.
IPrompts* UiSetPrompts(IPrompts* p);

// Installs prompts for the lifetime of the scope.
class CPromptsScope {
public:
    explicit CPromptsScope(IPrompts* p) : m_pPrevious(UiSetPrompts(p)) {}
    ~CPromptsScope() { UiSetPrompts(m_pPrevious); }
    CPromptsScope(const CPromptsScope&) = delete;
    CPromptsScope& operator=(const CPromptsScope&) = delete;

private:
    IPrompts* m_pPrevious;
};

// The program's message box: caption is the application title ("skiv"), the
// warning icon unless nFlags names another icon; owner is the active window of
// this thread or else the main frame.
int UiMessageBox(const std::string& strText, UINT nFlags = MB_OK, HWND hOwner = nullptr);
// The same through the given prompts rather than the installed ones.
int UiMessageBox(IPrompts& prompts, const std::string& strText, UINT nFlags = MB_OK, HWND hOwner = nullptr);
int UiMessageBox(UINT nIDPrompt, UINT nFlags = MB_OK, HWND hOwner = nullptr);

// What a file dialog hands back, each name taken as every name from outside is
// (core/CodePageNames.h): the names to use, and those refused with why.
struct CChosenFiles {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, ENameProblem>> refused;
};
// The wide dialog's result ("path\0\0", or with bMultiple "folder\0name\0name\0\0")
// as full paths in the code page.
void SplitChosenFiles(const wchar_t* pszChosen, bool bMultiple, CChosenFiles& chosen);
// One message box per problem, naming the refused names and the problem.
void ShowRefusedNames(IPrompts& prompts, const std::vector<std::pair<std::string, ENameProblem>>& refused,
                      HWND hOwner = nullptr);

// "desc|pat|desc|pat||" to the dialog's NUL-separated form. "|" is searched
// double-byte aware (0x7C is also a Shift-JIS trail byte, as in "ポ").
std::string UiFilterToApi(const std::string& strFilter);
