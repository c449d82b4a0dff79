// The batch dialog's set-up, data exchange and control handlers; the run itself
// is in BatchDlgRun_win.cpp.
#include "batch/BatchDlg.h"

#include <commdlg.h>

#include <vector>

#include "batch/BatchConditionDlg.h"
#include "batch/BatchRunDlg.h"
#include "batch/FolderBrowser_win.h"
#include "core/Mbcs.h"
#include "document/BMPSkivDoc.h"
#include "document/SelectionRecord.h"
#include "folder/CurrentFolder_win.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/Prompts.h"

const char CBatchDlg::kChooseFilesTitle[] = "ターゲットファイルの選択";
const char CBatchDlg::kTargetFolderTitle[] = "ターゲットディレクトリ";
const char CBatchDlg::kSaveFolderTitle[] = "保存先ディレクトリ";

namespace {

// One name buffer size for the program's run: once a large selection made it
// grow, later choosers start at that size.
size_t s_nChooserBuffer = kChooserBufferStart;

}  // namespace

// The table routes each control to its handler. IDOK and IDCANCEL are both routed here too, so
// Enter goes through OnEnter and does not end the dialog, and every way out through IDCANCEL
// commits the fields first.
CBatchDlg::CBatchDlg(HWND hParent) : CUiDialog(IDD_BATCH, hParent) {
    AddCommand(IDC_BATCH_FOLDER_MODE, &CBatchDlg::OnFolderMode);
    AddCommand(IDC_BATCH_FILES_MODE, &CBatchDlg::OnFilesMode);
    AddCommand(IDC_BATCH_BROWSE_TARGET_FOLDER, &CBatchDlg::OnBrowseTargetFolder);
    AddCommand(IDC_BATCH_BROWSE_SAVE_FOLDER, &CBatchDlg::OnBrowseSaveFolder);
    AddCommand(IDC_BATCH_BROWSE_TARGET_FILES, &CBatchDlg::OnBrowseTargetFiles);
    AddNotify(IDC_BATCH_KIND, CBN_SELCHANGE, &CBatchDlg::OnKindChanged);
    AddCommand(IDC_BATCH_ADD_FILE, &CBatchDlg::OnAddFile);
    AddCommand(IDC_BATCH_REMOVE_FILE, &CBatchDlg::OnRemoveFile);
    AddCommand(IDC_BATCH_REMOVE_ALL_FILES, &CBatchDlg::OnRemoveAllFiles);
    AddNotify(IDC_BATCH_FILES, CBN_SETFOCUS, &CBatchDlg::OnFileListFocus);
    AddNotify(IDC_BATCH_FILES, CBN_KILLFOCUS, &CBatchDlg::OnFileListBlur);
    AddCommand(IDC_BATCH_EXCLUDE_MARGINS, &CBatchDlg::OnExcludeMargins);
    AddCommand(IDC_BATCH_CONDITIONS, &CBatchDlg::OnConditions);
    AddCommand(IDC_BATCH_EXECUTE, &CBatchDlg::OnExecute);
    AddCommand(IDOK, &CBatchDlg::OnEnter);
    AddCommand(IDCANCEL, &CBatchDlg::OnCloseDialog);
}

CBatchDlg::~CBatchDlg() {
    // A log window still open goes with the dialog; it must not call back.
    if (m_pRunDlg) {
        CBatchRunDlg* pDlg = m_pRunDlg;
        // Cleared before the window is destroyed: OnRunWindowGone compares its argument with this
        // member and returns at once when they differ, so the destructor is not re-entered through
        // the callback.
        m_pRunDlg = nullptr;
        pDlg->DestroyWindow();
    }
}

// Fills members only. The controls get them in OnInitDialog, which also derives m_bFolderMode from
// m_nTargetMode, so this has to run before the dialog is shown.
void CBatchDlg::SetValues(const CBatchDialogValues& v) {
    m_nTargetMode = v.nTargetMode;
    m_strTargetFolder = v.strTargetFolder;
    m_nKindIndex = v.nKindIndex;
    m_strTargetFileFolder = v.strTargetFileFolder;
    m_strSaveFolder = v.strSaveFolder;
    m_nFormat = v.nFormat;
    m_strSuffix = v.strSuffix;
    SetConditionsOf(*this, v.conditions);
    m_bExcludeMargins = v.bExcludeMargins;
}

// Reads the members, not the controls: text typed since the last UpdateData(true) is missing from
// the result. OnCloseDialog makes that call before the dialog ends.
CBatchDialogValues CBatchDlg::GetValues() const {
    CBatchDialogValues v;
    v.nTargetMode = m_nTargetMode;
    v.strTargetFolder = m_strTargetFolder;
    v.nKindIndex = m_nKindIndex;
    v.strTargetFileFolder = m_strTargetFileFolder;
    v.strSaveFolder = m_strSaveFolder;
    v.nFormat = m_nFormat;
    v.strSuffix = m_strSuffix;
    v.conditions = ConditionsOf(*this);
    v.bExcludeMargins = m_bExcludeMargins;
    return v;
}

BOOL CBatchDlg::OnInitDialog() {
    CUiDialog::OnInitDialog();
    // Only 1 means the file list; 0, the initial -1 or any other stored number gives folder mode.
    m_bFolderMode = m_nTargetMode != 1;

    const std::vector<std::string> kinds = BatchKindNames(m_pszFilter ? m_pszFilter : "");
    if (!kinds.empty()) m_cbKind.SetText(kinds.front().c_str());
    for (const std::string& strKind : kinds) m_cbKind.AddString(strKind.c_str());
    m_cbKind.SetCurSel(m_nKindIndex);

    EnableTargetControls(m_bFolderMode);
    // Built before UpdateData(false), which carries it to its control along with the other
    // exchanged members.
    m_strSelection = " " + FormatSelectionLabel(m_rcSelection);
    UpdateData(false);
    ShowMarginRule();
    return TRUE;
}

void CBatchDlg::SetMarginColor(int nColorPoint, int nTolerance) {
    m_nColorPoint = nColorPoint;
    m_nMarginTolerance = nTolerance;
    // ShowBatchDialog calls this before the window exists; then only the members are set, and
    // OnInitDialog shows the line later.
    if (m_hWnd) ShowMarginRule();
}

// The greying follows m_bExcludeMargins, not the check box itself, so a caller reacting to a click
// must exchange the data first.
void CBatchDlg::ShowMarginRule() {
    SetItemText(IDC_BATCH_MARGIN_RULE, BatchMarginRuleText(m_nColorPoint, m_nMarginTolerance).c_str());
    EnableItem(IDC_BATCH_MARGIN_RULE, m_bExcludeMargins);
}

// Runs in both directions. The kind's index and the entries of the file list are not exchanged
// here: OnKindChanged keeps the index, and the entries live in the combo box alone.
void CBatchDlg::DoDataExchange(CDataExchange& dx) {
    dx.Control(IDC_BATCH_KIND, m_cbKind);
    dx.Control(IDC_BATCH_FILES, m_cbFiles);
    dx.Text(IDC_BATCH_SELECTION, m_strSelection);
    dx.Text(IDC_BATCH_SAVE_FOLDER, m_strSaveFolder);
    dx.Text(IDC_BATCH_SUFFIX, m_strSuffix);
    dx.Text(IDC_BATCH_TARGET_FOLDER, m_strTargetFolder);
    dx.Radio(IDC_BATCH_FOLDER_MODE, m_nTargetMode);
    dx.Check(IDC_BATCH_EXCLUDE_MARGINS, m_bExcludeMargins);
    // The button's position in its group becomes the EBatchFormat value by a plain cast in
    // OnExecute, so the order of the buttons must match the enum: 0 is BMP, 1 is PNG.
    dx.Radio(IDC_BATCH_FORMAT_BMP, m_nFormat);
}

// The two groups always get opposite states, so the controls of just one target mode can be used
// at a time.
void CBatchDlg::EnableTargetControls(bool bFolderMode) {
    for (int nID : {IDC_BATCH_TARGET_FOLDER, IDC_BATCH_KIND, IDC_BATCH_BROWSE_TARGET_FOLDER})
        EnableItem(nID, bFolderMode);
    for (int nID : {IDC_BATCH_FILES, IDC_BATCH_BROWSE_TARGET_FILES, IDC_BATCH_ADD_FILE, IDC_BATCH_REMOVE_FILE,
                    IDC_BATCH_REMOVE_ALL_FILES})
        EnableItem(nID, !bFolderMode);
}

void CBatchDlg::OnFolderMode() {
    m_bFolderMode = true;
    EnableTargetControls(true);
    // Brings m_nTargetMode in line with the button just pressed, and commits the other exchanged
    // fields as well.
    UpdateData(true);
}

void CBatchDlg::OnFilesMode() {
    m_bFolderMode = false;
    EnableTargetControls(false);
    UpdateData(true);
}

void CBatchDlg::BrowseInto(std::string& strMember, int nID, const char* pszTitle) {
    // The browser opens at the current folder: make it the member's for the while.
    std::string strRestore;
    if (!strMember.empty()) {
        std::string strCurrent;
        ReadCurrentFolder(strCurrent);
        // The change of folder comes last in the test, so it happens only when the old folder is
        // known and differs. With C:\A current and C:\B in the member, C:\B is made current and
        // C:\A is remembered; if C:\B no longer exists the call fails, strRestore stays empty and
        // nothing is put back.
        if (!strCurrent.empty() && !EqualNoCaseAscii(strCurrent, strMember) &&
            ::SetCurrentDirectoryA(strMember.c_str()))
            strRestore = strCurrent;
    }
    const std::string strChosen = BrowseForFolder(m_hWnd, pszTitle);
    // An empty result leaves both the member and the field as they were.
    if (!strChosen.empty()) {
        strMember = strChosen;
        // Only this field: what the user typed elsewhere is not committed yet.
        SetItemText(nID, strMember.c_str());
    }
    if (!strRestore.empty()) ::SetCurrentDirectoryA(strRestore.c_str());
}

void CBatchDlg::OnBrowseTargetFolder() { BrowseInto(m_strTargetFolder, IDC_BATCH_TARGET_FOLDER, kTargetFolderTitle); }

void CBatchDlg::OnBrowseSaveFolder() { BrowseInto(m_strSaveFolder, IDC_BATCH_SAVE_FOLDER, kSaveFolderTitle); }

void CBatchDlg::OnBrowseTargetFiles() {
    CFileDialogRequest request;
    request.bOpen = true;
    request.hOwner = m_hWnd;
    request.strTitle = kChooseFilesTitle;
    request.strFilter = m_pszFilter ? m_pszFilter : "";
    request.dwFlags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    request.strInitialDir = m_strTargetFileFolder;
    request.nBufferSize = s_nChooserBuffer;
    const bool bOk = UiPrompts().FileDialog(request);
    // Taken over before the result is looked at, so a size reached in a chooser that then failed
    // or was cancelled is kept too.
    if (request.nBufferSize > s_nChooserBuffer) s_nChooserBuffer = request.nBufferSize;
    if (!bOk) return;
    for (const std::string& strPath : request.files) AddUniquePath(strPath);
    // The folder of the last file chosen is where the next chooser opens, and GetValues hands it
    // to the settings.
    if (!request.files.empty() && !request.files.back().empty()) {
        m_strTargetFileFolder = MbcsFolderPart(request.files.back());
    }
}

void CBatchDlg::OnKindChanged() { m_nKindIndex = m_cbKind.GetCurSel(); }

// The list is read afresh for each path, so files of one selection are also compared with those
// added just before them.
void CBatchDlg::AddUniquePath(const std::string& strPath) {
    std::vector<std::string> entries;
    const int nCount = m_cbFiles.GetCount();
    for (int i = 0; i < nCount; ++i) entries.push_back(m_cbFiles.GetLBText(i));
    if (!BatchListHasPath(entries, strPath)) m_cbFiles.AddString(strPath.c_str());
}

void CBatchDlg::OnAddFile() {
    // Whether the file exists is the run's business: a missing one is logged there.
    // A name that no path reaches is refused here, where it is typed.
    std::string strText;
    const ENameProblem nProblem = UiWindowPath(m_cbFiles.m_hWnd, strText);
    if (nProblem != ENameProblem::kNone)
        ShowRefusedNames(UiPrompts(), {{strText, nProblem}}, m_hWnd);
    else if (!strText.empty())
        AddUniquePath(strText);
}

void CBatchDlg::OnRemoveFile() {
    const int nSel = m_cbFiles.GetCurSel();
    if (nSel < 0) return;
    m_cbFiles.DeleteString(nSel);
    // The entry after the deleted one has moved into its place. Of three entries, removing index 1
    // selects the former third; removing index 2 leaves a count of 2, so nothing is selected
    // again.
    if (nSel < m_cbFiles.GetCount()) m_cbFiles.SetCurSel(nSel);
}

void CBatchDlg::OnRemoveAllFiles() {
    // Goes from the end, because each deletion shifts down the entries behind it.
    for (int i = m_cbFiles.GetCount() - 1; i >= 0; --i) m_cbFiles.DeleteString(i);
}

void CBatchDlg::OnFileListFocus() { m_bFileListFocused = true; }

void CBatchDlg::OnFileListBlur() { m_bFileListFocused = false; }

void CBatchDlg::OnExcludeMargins() {
    // The check box must reach m_bExcludeMargins before ShowMarginRule reads it.
    UpdateData(true);
    ShowMarginRule();
}

// The sub-dialog works on a copy of the conditions, which comes back only on OK; any other ending
// leaves this dialog's conditions unchanged.
void CBatchDlg::OnConditions() {
    CBatchConditionDlg dlg(m_hWnd);
    SetConditionsOf(dlg, ConditionsOf(*this));
    if (dlg.DoModal() == IDOK) SetConditionsOf(*this, ConditionsOf(dlg));
}

// Enter adds the typed path while the file list has the focus and does nothing elsewhere. The flag
// is kept by OnFileListFocus and OnFileListBlur.
void CBatchDlg::OnEnter() {
    if (m_bFileListFocused) OnAddFile();
}

void CBatchDlg::OnCloseDialog() {
    // Has to precede EndDialog: ShowBatchDialog reads the members once the window is gone.
    // IDCANCEL does not discard anything here.
    UpdateData(true);
    EndDialog(IDCANCEL);
}

// ------------------------------------------------------------------ the command

void ShowBatchDialog(CBMPSkivDoc& doc, CSettings& settings) {
    // Everything below is set before DoModal because OnInitDialog builds the kind list, the
    // selection label and the margin line from it.
    CBatchDlg dlg;
    dlg.SetValues(BatchValuesFromSettings(settings));
    dlg.SetMarginColor(settings.m_nColorPoint, settings.m_nColorPointTolerance);
    dlg.m_rcSelection = doc.m_rcSelection;
    // Points into the document's string, so that string must not be changed while the dialog is
    // up.
    dlg.m_pszFilter = doc.m_strOpenFilter.c_str();
    dlg.m_pPicture = &doc.m_picture;
    // It always ends through OnCloseDialog, which commits first.
    dlg.DoModal();
    // The result of DoModal is not looked at, since closing keeps the values. The margin corner
    // and tolerance are not among them and go only one way, from the settings to the dialog.
    BatchValuesToSettings(dlg.GetValues(), settings);
}
