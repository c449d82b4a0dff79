/*
 * Reads a picture file into the document and ties the plug-ins to its life: loaded once a new
 * document is set up, unloaded before the base class closes it.
 */
#include "doc/BMPSkivDoc.h"

#include "app/BMPSkivApp.h"
#include "core/Mbcs.h"
#include "formats/SusiePlugin.h"

#include <cstring>
#include "ui/Prompts.h"

CBMPSkivDoc::CBMPSkivDoc() = default;
CBMPSkivDoc::~CBMPSkivDoc() = default;

BOOL CBMPSkivDoc::LoadPicture(const char* pszPath, BOOL bTrackFolder) {
    // The old picture goes before the read, so a failed load cannot bring it back.
    m_picture.Free();
    int32_t nCode = m_picture.Load(pszPath);
    if (nCode != kDibOk) {
        OnReadFailed();
        UiMessageBox(std::string(pszPath) + "\n\n" + CDib::ErrorMessage(nCode));
        return FALSE;
    }
    CBMPSkivApp* pApp = GetSkivApp();
    // Needs the new picture's size, so it follows the load; without an application object the flag
    // is false.
    ApplyCarryOver(pApp && pApp->m_bEnclosureSuccession, m_picture.Width(), m_picture.Height());
    if (bTrackFolder && pApp) {
        std::string strFolder = MbcsFolderPart(pszPath);
        // Strictly less leaves room for the terminating zero copied below; a folder that is too
        // long changes neither directory.
        if (strFolder.size() < sizeof(pApp->m_szCurrentDirectory) && ::SetCurrentDirectoryA(strFolder.c_str()))
            memcpy(pApp->m_szCurrentDirectory, strFolder.c_str(), strFolder.size() + 1);
    }
    return TRUE;
}

void CBMPSkivDoc::DeleteContents() { m_picture.Free(); }

BOOL CBMPSkivDoc::OnNewDocument() {
    if (!CUiDocument::OnNewDocument()) return FALSE;
    LoadAllPlugins();
    return TRUE;
}

BOOL CBMPSkivDoc::OnOpenDocument(const char* pszPath) {
    return LoadPicture(pszPath, TRUE);
}

void CBMPSkivDoc::OnCloseDocument() {
    if (g_nPlugins > 0) UnloadAllPlugins();
    CUiDocument::OnCloseDocument();
}
