// The document base: path, title, views.
#include "ui/Document.h"
#include "core/Mbcs.h"
#include "ui/Frame.h"
#include "ui/ScrollView.h"
#include <algorithm>

// Holds a document's path, title, modified flag and views, and passes changes on to the views. The
// views are plain pointers in the order they were added, without duplicates; they are not deleted
// here, only told on destruction that their document is gone. The frame is found through the first
// view, so title changes and closing reach a window only while such a view has a frame.
CUiDocument::~CUiDocument() {
    for (CUiScrollView* pView : m_views)
        pView->SetDocument(nullptr);
}

void CUiDocument::SetPathName(const char* pszPathName, bool bAddToMRU) {
    (void)bAddToMRU;
    std::string strPath = pszPathName ? pszPathName : "";
    char szFull[MAX_PATH];
    char* pszFilePart = nullptr;
    DWORD n = strPath.empty() ? 0 : ::GetFullPathNameA(strPath.c_str(), MAX_PATH, szFull, &pszFilePart);
    // The call returns 0 on failure and the needed size when the buffer is too short; in both
    // cases the path is kept as given.
    if (n > 0 && n < MAX_PATH)
        strPath = szFull;
    m_strPathName = strPath;
    SetTitle(MbcsFileNamePart(m_strPathName).c_str());
}

void CUiDocument::SetTitle(const char* pszTitle) {
    m_strTitle = pszTitle ? pszTitle : "";
    if (CUiFrame* pFrame = GetFrame())
        pFrame->UpdateFrameTitle();
}

BOOL CUiDocument::OnNewDocument() {
    DeleteContents();
    // The title is not touched here; it stays until SetTitle or SetPathName is called.
    m_strPathName.clear();
    m_bModified = false;
    return TRUE;
}

BOOL CUiDocument::OnOpenDocument(const char* pszPath) {
    (void)pszPath;
    DeleteContents();
    m_bModified = false;
    return TRUE;
}

void CUiDocument::OnCloseDocument() {
    // The window goes first, so that no view paints while its data is being deleted.
    if (CUiFrame* pFrame = GetFrame())
        pFrame->DestroyWindow();
    DeleteContents();
}

void CUiDocument::UpdateAllViews(CUiScrollView* pSender, LPARAM lHint, void* pHint) {
    // A copy: an update may destroy or add views.
    std::vector<CUiScrollView*> views = m_views;
    for (CUiScrollView* pView : views) {
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CUiDocument::AddView(CUiScrollView* pView) {
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CUiDocument::RemoveView(CUiScrollView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

CUiFrame* CUiDocument::GetFrame() const {
    CUiScrollView* pView = GetFirstView();
    return pView ? pView->GetParentFrame() : nullptr;
}
