// CBMPSkivDoc: the one document, the picture that is open with its selection.
// It reads every file through LoadPicture, writes the selection back over the
// open file (Save) or into a file of the user's choice (Save As), keeps the title
// with the picture's size and colours, builds the Open dialog's filter from the
// loaded plug-ins, and steps through the working folder in name order.
//
// Bodies: BMPSkivDoc_win.cpp (reading, title, status, life cycle, enabling),
// DocFileCommands_win.cpp (Open, Save, Save As), DocNavigation_win.cpp (next and
// previous file), DocBatch_win.cpp (the batch command).
//
// It works with what it is given at creation: the settings of the run, the
// host around it (status line, waiting messages, the idle note) and the prompts.
// It knows neither the application object nor the main frame.
#pragma once
#include <functional>
#include <string>

#include "formats/Dib.h"
#include "document/SelectionRecord.h"
#include "document/StatusSink.h"
#include "ui/Document.h"

class CCmdUI;
class CSettings;
class IPrompts;

class CBMPSkivDoc : public CUiDocument, public CSelectionRecord {
public:
    // All three outlive the document.
    CBMPSkivDoc(CSettings& settings, IDocumentHost& host, IPrompts& prompts);
    ~CBMPSkivDoc() override;

    // The one way a file comes into the document: frees the old picture, shows the
    // reading notice, lets waiting messages run so it is painted, reads the file
    // and applies the carry-over rule. On failure the path and the code's message
    // are shown and the document is left empty, titled "Untitled". bTrackFolder:
    // the file's folder becomes the working folder. Sets neither the path nor the
    // title of a successful read and updates no view: the caller does.
    virtual BOOL LoadPicture(const char* pszPath, BOOL bTrackFolder);

    // The selection's status text (" %d x %d : ..." or " 選択範囲なし") into the
    // status pane of the main frame.
    void ShowSelectionStatus();

    // "Untitled" stays; any other text becomes "name (w x h, colours)" of the
    // picture, or "Untitled" while the picture is empty.
    void SetTitle(const char* pszTitle) override;
    void DeleteContents() override;
    // Reloads the plug-ins, rebuilds the Open filter and empties the document,
    // which then has no selection.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* pszPath) override;
    // Unloads the plug-ins, then closes as the framework does.
    void OnCloseDocument() override;
    // The document is never modified: opening another picture never asks.
    BOOL SaveModified() override { return TRUE; }

    void OnFileOpen();  // ID_FILE_OPEN
    void OnFileSave();  // ID_FILE_SAVE
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnFileSaveAs();                      // ID_FILE_SAVE_AS
    void OnUpdateFileSaveAs(CCmdUI* pCmdUI);  // ID_FILE_SAVE_AS and the batch command ID_FILE_BATCH
    // The batch command: the dialog through m_showBatchDialog, and a fresh read of
    // the open file when a run wrote over it.
    void OnBatch();     // ID_FILE_BATCH
    void OnFileNext();  // 32802
    void OnFilePrev();  // 32803
    void OnUpdateFileNextPrev(CCmdUI* pCmdUI);

    std::string m_strOpenFilter;
    CDib m_picture;
    // Shows the batch dialog over this document with the document's settings;
    // set by the application (the batch code sits above the document).
    std::function<void(CBMPSkivDoc&, CSettings&)> m_showBatchDialog;

    // The batch command's message when the open file has gone.
    static const char kFileGone[];  // "表示中のファイルが消えています"

    // The reading notice on the status line, filled with the path.
    static const char kReadingFormat[];  // " 読込み中 : %s"

private:
    // The written file was the open one: read it again and update the views.
    void ReopenAfterWrite();
    // Next (bNext) or previous picture of the working folder.
    void StepFolder(bool bNext);
    // The folder of an opened file becomes the working folder and the process's
    // current folder.
    void TrackFolderOf(const std::string& strPath);
    // The host's status line; nullptr puts the idle text back.
    void SetStatus(const char* pszText);
    // A message box through the document's prompts.
    int Ask(const std::string& strText, unsigned nFlags);

protected:
    CSettings& m_settings;
    IDocumentHost& m_host;
    IPrompts& m_prompts;
};
