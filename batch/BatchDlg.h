// CBatchDlg: the batch dialog (resource 132). The user chooses the targets (all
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

    void OnFolderMode();           // 1016
    void OnFilesMode();            // 1017
    void OnBrowseTargetFolder();   // 1019
    void OnBrowseSaveFolder();     // 1032
    void OnBrowseTargetFiles();    // 1030
    void OnKindChanged();          // 1048, selection changed
    void OnAddFile();              // 1021
    void OnRemoveFile();           // 1022
    void OnRemoveAllFiles();       // 1023
    void OnFileListFocus();        // 1020 gains the focus
    void OnFileListBlur();         // 1020 loses it
    void OnExcludeMargins();       // 1059
    void OnConditions();           // 1037
    void OnEnter();                // the hidden default button 1
    void OnCloseDialog();          // 2, Escape, the window's close box
    void OnExecute();              // 1035: validate, run, wait for the log window

    // Lets waiting messages run, then the application's idle processing; false
    // when the quit message came (it is posted again for the outer loops).
    bool PumpMessages();

    // The log window of the run going on, or nullptr once the user closed it.
    CBatchRunDlg* RunWindow() const { return m_pRunDlg; }
    // Called by the log window when it goes: the run must not touch it again.
    void OnRunWindowGone(CBatchRunDlg* pDlg);

    // Inputs, borrowed from the document (which outlives the dialog).
    const char* m_pszFilter = nullptr;
    const CDib* m_pPicture = nullptr;
    bool m_bConditions = false;
    bool m_bColorEqual = false;
    bool m_bSizeEqual = false;
    bool m_bImageEqual = false;
    int m_nImageRegion = 0;
    int m_nKindIndex = 0;
    CRect m_rcSelection;
    bool m_bRunning = false;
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
    // The margin corner of the settings, for margin removal in the run.
    int m_nColorPoint = 0;

    // Title of the file chooser.
    static const char kChooseFilesTitle[];  // "ターゲットファイルの選択"
    static const char kTargetFolderTitle[]; // "ターゲットディレクトリ"
    static const char kSaveFolderTitle[];   // "保存先ディレクトリ"

private:
    // The folder buttons: the browser opens at the member's folder.
    void BrowseInto(std::string& strMember, int nID, const char* pszTitle);
    // Adds the path unless the list holds it in any letter case.
    void AddUniquePath(const std::string& strPath);

    CBatchRunDlg* m_pRunDlg = nullptr;
};

// The batch command's dialog over the document: filled from the settings, the
// document's picture, filter and selection; shown modally; the settings take
// its values back when it closes.
void ShowBatchDialog(CBMPSkivDoc& doc, CSettings& settings);

// The file chooser's name buffer starts at this size and grows (for the rest of
// the program's run) when a multiple selection does not fit.
constexpr size_t kChooserBufferStart = 16384;
