// Open, Save and Save As of the document. Every dialog and box goes through the
// prompts (ui/Prompts.h). The writers replace a file only with a complete
// temporary one, so a failed write leaves the file on disk as it was.
#include "document/BMPSkivDoc.h"

#include <windows.h>
#include <commdlg.h>

#include "document/SaveAsName.h"
#include "folder/CurrentFolder_win.h"
#include "settings/Settings.h"
#include "ui/Prompts.h"

namespace {

bool PathExists(const std::string& strPath) { return ::GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool AskOverwrite(IPrompts& prompts) { return UiMessageBox(prompts, kAskOverwrite, MB_YESNO | MB_DEFBUTTON2) == IDYES; }

// Writes the selected part of the picture; a failure is told to the user.
void WriteSelection(IPrompts& prompts, const CDib& picture, const std::string& strPath, bool bPng, const CRect& rc) {
    const int32_t nCode = bPng ? picture.SavePng(strPath.c_str(), rc.left, rc.top, rc.right, rc.bottom)
                               : picture.SaveBmp(strPath.c_str(), rc.left, rc.top, rc.right, rc.bottom);
    if (nCode != kDibOk) UiMessageBox(prompts, CDib::ErrorMessage(nCode), MB_OK);
}

}  // namespace

void CBMPSkivDoc::OnFileOpen() {
    CFileDialogRequest request;
    request.bOpen = true;
    request.strFilter = m_strOpenFilter;
    request.dwFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    request.nFilterIndex = m_settings.m_nLoadFilterIndex;
    const bool bOk = m_prompts.FileDialog(request);

    // The folder where the user chose the file is the working folder from now
    // on, whether the file can be read or not. The dialog's current folder is not
    // that folder when a full path was typed (Wine's dialog stays where it was):
    // the chosen path says it. A cancelled dialog leaves only its current folder,
    // and nothing when that cannot be read.
    if (!bOk) {
        std::string strCurrent;
        if (ReadCurrentFolder(strCurrent)) StoreFolderSetting(m_settings.m_szCurrentDirectory, strCurrent);
        return;
    }
    const std::string strPath = request.strFileName;
    TrackFolderOf(strPath);
    m_settings.m_nLoadFilterIndex = request.nFilterIndex;

    if (LoadPicture(strPath.c_str(), FALSE)) SetPathName(strPath.c_str(), false);
    UpdateAllViews(nullptr);
}

void CBMPSkivDoc::ReopenAfterWrite() {
    const std::string strPath = m_strPathName;
    if (LoadPicture(strPath.c_str(), FALSE))
        SetTitle(strPath.c_str());
    else
        Ask(kReopenFailed, MB_OK);
    UpdateAllViews(nullptr);
}

void CBMPSkivDoc::OnFileSave() {
    // Nothing to write while the picture is away (a command run from the messages
    // that the reading routine lets through, before the read).
    if (m_picture.IsEmpty()) return;
    const CSaveDecision decision = DecideSave(m_picture.SourceFormat());
    if (decision.nAction == CSaveDecision::kRefuse) {
        Ask(decision.pszMessage, MB_OK);
        return;
    }
    if (!AskOverwrite(m_prompts)) return;
    WriteSelection(m_prompts, m_picture, m_strPathName, decision.nAction == CSaveDecision::kSavePng, m_rcSelection);
    // Also after a failed write: the document then shows what the file holds.
    ReopenAfterWrite();
}

void CBMPSkivDoc::OnFileSaveAs() {
    CFileDialogRequest request;
    request.bOpen = false;
    request.strFilter = kSaveAsFilter;
    request.strFileName = SaveAsInitialName(m_strPathName);
    request.dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    request.nFilterIndex = m_settings.m_nSaveFilterIndex;

    // The dialog opens in the folder of the previous Save As; the working folder
    // is put back afterwards.
    std::string strRemembered;
    ReadCurrentFolder(strRemembered);
    const std::string strDialogFolder = SaveAsDialogFolder(strRemembered, m_settings.m_szSaveDirectory);
    if (!strDialogFolder.empty()) {
        ::SetCurrentDirectoryA(strDialogFolder.c_str());
        // Newer dialogs prefer their own recent folder to the current one.
        request.strInitialDir = strDialogFolder;
    }
    const bool bOk = m_prompts.FileDialog(request);
    std::string strAfter;
    ReadCurrentFolder(strAfter);
    StoreFolderSetting(m_settings.m_szSaveDirectory, strAfter);
    if (ReturnAfterSaveAs(strRemembered, m_settings.m_szSaveDirectory)) ::SetCurrentDirectoryA(strRemembered.c_str());
    if (!bOk) return;

    m_settings.m_nSaveFilterIndex = request.nFilterIndex;
    const std::string strDialogPath = request.strFileName;
    const CSaveAsTarget target = SaveAsTarget(strDialogPath, request.nFilterIndex);
    // The dialog asked about the name it returned; a name completed here was never
    // asked about.
    if (target.bExtensionAdded && PathExists(target.strPath) && !AskOverwrite(m_prompts)) return;
    WriteSelection(m_prompts, m_picture, target.strPath, target.bPng, m_rcSelection);

    // The open file was rewritten, whether it was named as the dialog returned it
    // or only once its extension was added: show what it holds now.
    if (!m_strPathName.empty() &&
        (IsOpenFile(strDialogPath, m_strPathName) || IsOpenFile(target.strPath, m_strPathName)))
        ReopenAfterWrite();
}
