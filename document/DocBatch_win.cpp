// The document's batch command: the dialog itself belongs to the batch code; the
// document makes sure its file is still there and shows what a run left in it.
#include "document/BMPSkivDoc.h"

#include <windows.h>

#include "document/DocumentTitle.h"

const char CBMPSkivDoc::kFileGone[] = "表示中のファイルが消えています";

namespace {

bool LastWriteTime(const std::string& strPath, FILETIME& ft) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(strPath.c_str(), GetFileExInfoStandard, &data)) return false;
    ft = data.ftLastWriteTime;
    return true;
}

}  // namespace

void CBMPSkivDoc::OnBatch() {
    const std::string strPath = m_strPathName;
    FILETIME ftBefore;
    if (!LastWriteTime(strPath, ftBefore)) {
        Ask(kFileGone, MB_OK);
        return;
    }
    if (m_showBatchDialog) m_showBatchDialog(*this, m_settings);

    FILETIME ftAfter;
    if (!LastWriteTime(strPath, ftAfter)) {
        Ask(kFileGone, MB_OK);
        return;
    }
    if (::CompareFileTime(&ftBefore, &ftAfter) == 0) return;
    // A run wrote over the picture on screen: show what the file holds now.
    if (LoadPicture(strPath.c_str(), FALSE))
        SetTitle(strPath.c_str());
    else
        SetTitle(kUntitled);
    UpdateAllViews(nullptr);
}
