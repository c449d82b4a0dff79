// CBatchDlg: the batch dialog (IDD_BATCH). The user chooses the targets (all
// files of one kind in a folder, or a list of files), the save folder, the text
// added to the saved names, the format, margin removal and the conditions, and
// starts runs with Execute; each run hides the dialog, shows the log window and
// carries out the portable run (batch/BatchRun.h) through the seams below.
//
// ShowBatchDialog fills it from the settings and the document, shows it and
// writes the settings back: the document's batch command calls it.
#pragma once
#include <windows.h>

#include <string>

#include "batch/BatchDialogValues.h"
#include "core/Rect.h"
#include "ui/Dialog.h"

class CBatchRunDlg;
class CBMPSkivDoc;
class CDib;
class CSettings;

class CBatchDlg : public CUiDialog {
public:
    explicit CBatchDlg(HWND hParent = nullptr);
    ~CBatchDlg() override;

    // The persistent members in and out (the settings' table).
    void SetValues(const CBatchDialogValues& values);
    CBatchDialogValues GetValues() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void EnableTargetControls(bool bFolderMode);

    void OnFolderMode();          // IDC_BATCH_FOLDER_MODE
    void OnFilesMode();           // IDC_BATCH_FILES_MODE
    void OnBrowseTargetFolder();  // IDC_BATCH_BROWSE_TARGET_FOLDER
    void OnBrowseSaveFolder();    // IDC_BATCH_BROWSE_SAVE_FOLDER
    void OnBrowseTargetFiles();   // IDC_BATCH_BROWSE_TARGET_FILES
    void OnKindChanged();         // IDC_BATCH_KIND, selection changed
    void OnAddFile();             // IDC_BATCH_ADD_FILE
    void OnRemoveFile();          // IDC_BATCH_REMOVE_FILE
    void OnRemoveAllFiles();      // IDC_BATCH_REMOVE_ALL_FILES
    void OnFileListFocus();       // IDC_BATCH_FILES gains the focus
    void OnFileListBlur();        // IDC_BATCH_FILES loses it
    void OnExcludeMargins();      // IDC_BATCH_EXCLUDE_MARGINS
    void OnConditions();          // IDC_BATCH_CONDITIONS
    void OnEnter();               // the hidden default button IDOK
    void OnCloseDialog();         // IDCANCEL (閉じる), Escape, the window's close box
    void OnExecute();             // IDC_BATCH_EXECUTE: validate, run, wait for the log window

    // Lets waiting messages run, then the application's idle processing; false
    // when the quit message came (it is posted again for the outer loops).
    bool PumpMessages();

    // The log window of the run going on, or nullptr once the user closed it.
    CBatchRunDlg* RunWindow() const { return m_pRunDlg; }
    // The run has started: the dialog hides until the log window is closed.
    void OnRunStarted();
    // m_bRunning: from the start of a run until its log window is closed.
    bool IsRunning() const { return m_bRunning; }
    // The margin corner and tolerance of the settings, for margin removal in the
    // run; the line beside the margin check box shows them.
    void SetMarginColor(int nColorPoint, int nTolerance);

    // Inputs, borrowed from the document (which outlives the dialog).
    const char* m_pszFilter = nullptr;
    const CDib* m_pPicture = nullptr;
    bool m_bConditions = false;
    bool m_bColorEqual = false;
    bool m_bSizeEqual = false;
    bool m_bImageEqual = false;
    int m_nImageRegion = 0;
    int m_nImageTolerance = 0;
    int m_nKindIndex = 0;
    CRect m_rcSelection;
    bool m_bFileListFocused = false;
    std::string m_strTargetFileFolder;
    bool m_bFolderMode = true;
    CUiComboBox m_cbKind;
    CUiComboBox m_cbFiles;
    std::string m_strSelection;
    std::string m_strSaveFolder;
    std::string m_strSuffix;
    std::string m_strTargetFolder;
    int m_nTargetMode = -1;
    bool m_bExcludeMargins = false;
    int m_nFormat = -1;

    // Title of the file chooser.
    static const char kChooseFilesTitle[];   // "ターゲットファイルの選択"
    static const char kTargetFolderTitle[];  // "ターゲットディレクトリ"
    static const char kSaveFolderTitle[];    // "保存先ディレクトリ"

private:
    // The folder buttons: the browser opens at the member's folder.
    void BrowseInto(std::string& strMember, int nID, const char* pszTitle);
    // The line beside the margin check box: what the run takes, greyed while
    // margin removal is off.
    void ShowMarginRule();
    // Adds the path unless the list holds it in any letter case.
    void AddUniquePath(const std::string& strPath);
    // The log window is destroyed: the run must not touch it again, and the
    // wait for it ends.
    void OnRunWindowGone(CBatchRunDlg* pDlg);

    bool m_bRunning = false;
    int m_nColorPoint = 0;
    int m_nMarginTolerance = 0;
    CBatchRunDlg* m_pRunDlg = nullptr;
};

// The batch command's dialog over the document: filled from the settings, the
// document's picture, filter and selection; shown modally; the settings take
// its values back when it closes.
void ShowBatchDialog(CBMPSkivDoc& doc, CSettings& settings);

// The file chooser's name buffer starts at this size and grows (for the rest of
// the program's run) when a multiple selection does not fit.
constexpr size_t kChooserBufferStart = 16384;
