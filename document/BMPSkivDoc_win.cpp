// The document's reading routine, title, selection status, life cycle and the
// enabling of its commands.
#include "document/BMPSkivDoc.h"

#include <windows.h>

#include <vector>

#include "folder/CurrentFolder_win.h"
#include "document/DocumentTitle.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"
#include "document/SaveAsName.h"
#include "formats/SusiePlugin.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/Prompts.h"
#include "ui/Strings.h"

const char CBMPSkivDoc::kReadingFormat[] = " 読込み中 : %s";

// The host is an abstract interface used by reference, so it must outlive the document.
CBMPSkivDoc::CBMPSkivDoc(CSettings& settings, IDocumentHost& host, IPrompts& prompts)
    : m_settings(settings), m_host(host), m_prompts(prompts) {
    AddCommand(ID_FILE_OPEN, &CBMPSkivDoc::OnFileOpen);
    AddCommand(ID_FILE_SAVE, &CBMPSkivDoc::OnFileSave);
    AddUpdate(ID_FILE_SAVE, &CBMPSkivDoc::OnUpdateFileSave);
    AddCommand(ID_FILE_SAVE_AS, &CBMPSkivDoc::OnFileSaveAs);
    AddUpdate(ID_FILE_SAVE_AS, &CBMPSkivDoc::OnUpdateFileSaveAs);
    AddCommand(ID_FILE_BATCH, &CBMPSkivDoc::OnBatch);
    // Batch shares Save As's update handler, so the two are enabled and greyed together.
    AddUpdate(ID_FILE_BATCH, &CBMPSkivDoc::OnUpdateFileSaveAs);
    AddCommand(ID_FILE_NEXT, &CBMPSkivDoc::OnFileNext);
    AddCommand(ID_FILE_PREV, &CBMPSkivDoc::OnFilePrev);
    AddUpdate(ID_FILE_NEXT, &CBMPSkivDoc::OnUpdateFileNextPrev);
    AddUpdate(ID_FILE_PREV, &CBMPSkivDoc::OnUpdateFileNextPrev);
}

CBMPSkivDoc::~CBMPSkivDoc() = default;

void CBMPSkivDoc::SetStatus(const char* pszText) { m_host.SetStatusText(pszText); }

int CBMPSkivDoc::Ask(const std::string& strText, unsigned nFlags) { return UiMessageBox(m_prompts, strText, nFlags); }

// Frees the old picture, reads the new one, then settles selection and title state. Views are left
// to the caller, which must update them after a failure too, because the old picture is gone by
// then.
BOOL CBMPSkivDoc::LoadPicture(const char* pszPath, BOOL bTrackFolder) {
    // A copy: the caller's text may be the document's own path, and the messages
    // run below may change that.
    const std::string strPath = pszPath ? pszPath : "";
    // Only the picture goes here. The selection record stays, since ApplyCarryOver below compares
    // the new size with the previous one; clearing it now would end every carry-over.
    DeleteContents();
    SetStatus(UiFormat(kReadingFormat, strPath.c_str()).c_str());

    // Let the status bar paint the notice before the read holds the thread.
    m_host.RunPendingMessages();

    const int32_t nCode = m_picture.Load(strPath.c_str());
    if (nCode != kDibOk) {
        // Freed before the box appears, so whatever runs while it is up finds an empty picture and
        // not the remains of the failed load.
        m_picture.Free();
        Ask(strPath + "\n\n" + CDib::ErrorMessage(nCode), MB_OK);
        OnReadFailed();
        SetTitle(kUntitled);
        SetStatus(nullptr);
        return FALSE;
    }

    // Must follow a successful load, as it needs the new width and height, and it replaces the
    // recorded size when the selection is not kept.
    ApplyCarryOver(m_settings.m_bEnclosureSuccession != 0, m_picture.Width(), m_picture.Height());

    // OnFileOpen passes FALSE because it has tracked the folder itself before reading; reopening
    // and stepping pass FALSE as well.
    if (bTrackFolder) TrackFolderOf(strPath);
    return TRUE;
}

void CBMPSkivDoc::TrackFolderOf(const std::string& strPath) {
    std::string strCurrent;
    const bool bKnown = ReadCurrentFolder(strCurrent);
    const CFolderTracking t = TrackOpenedFile(strPath, bKnown, strCurrent, sizeof(m_settings.m_szCurrentDirectory));
    // The short circuit keeps setting and process in step: when the folder has to change, it is
    // stored only if the change succeeded. A folder too long for the setting is neither entered
    // nor stored.
    if (t.bStore && (!t.bMakeCurrent || ::SetCurrentDirectoryA(t.strFolder.c_str())))
        StoreFolderSetting(m_settings.m_szCurrentDirectory, t.strFolder);
}

void CBMPSkivDoc::ShowSelectionStatus() { SetStatus(StatusText().c_str()); }

void CBMPSkivDoc::SetTitle(const char* pszTitle) {
    const std::string strText = pszTitle ? pszTitle : "";
    std::string strTitle;
    if (m_picture.IsEmpty())
        strTitle = DocumentTitle(strText, true, 0, 0, 0);
    else
        strTitle = DocumentTitle(strText, false, m_picture.Width(), m_picture.Height(), m_picture.BitCount());
    CUiDocument::SetTitle(strTitle.c_str());
}

void CBMPSkivDoc::DeleteContents() { m_picture.Free(); }

BOOL CBMPSkivDoc::OnNewDocument() {
    std::vector<CPluginFileType> types;
    if (LoadAllPlugins() > 0) types = PluginFileTypes(g_apPlugins, g_nPlugins);
    m_strOpenFilter = BuildOpenFilter(types);
    // The filter was just rebuilt from the plug-ins loaded now, so the index kept in the settings
    // is fitted to the present number of types.
    m_settings.m_nLoadFilterIndex = ClampLoadFilterIndex(m_settings.m_nLoadFilterIndex, types.size());
    // The empty document has no selection: nothing may act on the old one, and its
    // text leaves the status line.
    ForgetPicture();
    SetStatus(nullptr);
    return CUiDocument::OnNewDocument();
}

BOOL CBMPSkivDoc::OnOpenDocument(const char* pszPath) {
    // A failed read has already freed the former picture, so the views are told here.
    if (!LoadPicture(pszPath, TRUE)) {
        UpdateAllViews(nullptr);
        return FALSE;
    }
    return TRUE;
}

void CBMPSkivDoc::OnCloseDocument() {
    // Counterpart of LoadAllPlugins in OnNewDocument.
    if (g_nPlugins > 0) UnloadAllPlugins();
    CUiDocument::OnCloseDocument();
}

void CBMPSkivDoc::OnUpdateFileSave(CCmdUI* pCmdUI) {
    // Goes by the decoded format, whereas OnFileSave decides by the source format. The command can
    // therefore be enabled and still end in a refusal message from DecideSave.
    pCmdUI->Enable(CanSave(m_bSelected != 0, m_picture.DecodedFormat()));
}

void CBMPSkivDoc::OnUpdateFileSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSaveAs(m_bSelected != 0)); }

void CBMPSkivDoc::OnUpdateFileNextPrev(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanStepFolder(m_strPathName, m_settings.m_szCurrentDirectory));
}
