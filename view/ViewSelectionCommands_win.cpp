// The view's commands that replace the selection as a whole: the range dialog,
// margin removal, and storing and recalling selections. Each new selection is
// shown the same way: the old frame inverted out of the display bitmap, the new
// one in, and the window repainted from the bitmap.
#include "view/BMPSkivView.h"

#include "document/BMPSkivDoc.h"
#include "settings/Settings.h"
#include "ui/CmdTarget.h"
#include "ui/Prompts.h"
#include "view/MarginColorDlg.h"
#include "view/MarginRemoval.h"
#include "view/SelectRangeDlg.h"
#include "view/SelectionSteps.h"
#include "view/StoredSelections.h"
#include "view/ViewHost.h"

namespace {

// Makes rc the selection and shows it; false (nothing changed) for a rectangle
// the record may not hold.
bool ShowNewSelection(CBMPSkivView& view, CBMPSkivDoc& doc, const CRect& rc) {
    const CReplaceSelectionResult r = ReplaceSelection(doc, rc);
    if (!r.bApplied) return false;
    if (r.bHadSelection) view.InvertFrame(view.m_ptAnchor, view.m_ptCorner, CBMPSkivView::kIntoBitmap);
    view.SetCorners(r.corners);
    view.InvertFrame(view.m_ptAnchor, view.m_ptCorner, CBMPSkivView::kIntoBitmap);
    view.Invalidate(true);
    static_cast<CSelectionRecord&>(doc) = r.record;
    doc.ShowSelectionStatus();
    return true;
}

// The document with a picture on display, or null.
CBMPSkivDoc* PictureDocument(const CBMPSkivView& view) {
    CBMPSkivDoc* pDoc = view.GetDocument();
    if (!pDoc || pDoc->m_picture.IsEmpty() || view.m_bDragging) return nullptr;
    return pDoc;
}

}  // namespace

void CBMPSkivView::OnEditSelectRange() {
    CBMPSkivDoc* pDoc = PictureDocument(*this);
    if (!pDoc) return;
    CSelectRangeDlg dlg;
    dlg.m_data.Begin(pDoc->m_rcImage, pDoc->m_rcSelection, GetLastSelectRangeMode());
    if (dlg.DoModal() != IDOK) return;
    // The dialog's OK refuses what the record may not hold, so this only fails
    // if the picture changed under the dialog.
    if (!ShowNewSelection(*this, *pDoc, dlg.m_data.m_rcResult)) {
        UiMessageBox(m_prompts, kRangeRefusedMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetLastSelectRangeMode(dlg.m_data.m_nMode);
}

void CBMPSkivView::OnEditRemoveMargins() {
    CBMPSkivDoc* pDoc = PictureDocument(*this);
    if (!pDoc) return;
    CMarginColorDlg dlg;
    dlg.m_nCorner = MarginDialogCorner(m_settings.m_nColorPoint);
    dlg.m_nTolerance = m_settings.m_nColorPointTolerance;
    if (dlg.DoModal() != IDOK) return;
    m_settings.m_nColorPoint = dlg.m_nCorner;
    m_settings.m_nColorPointTolerance = dlg.m_nTolerance;
    const CMarginRemovalResult r =
        RemoveMargins(*pDoc, m_settings.m_nColorPoint, pDoc->m_picture, m_settings.m_nColorPointTolerance);
    if (!r.bChanged || !ShowNewSelection(*this, *pDoc, r.record.m_rcSelection))
        UiMessageBox(m_prompts, kNothingToSelectMessage, MB_OK);
}

void CBMPSkivView::OnUpdateEditRemoveMargins(CCmdUI* pCmdUI) { pCmdUI->Enable(HasDisplayBitmap()); }

void CBMPSkivView::OnStoreSelection(UINT nID) {
    CBMPSkivDoc* pDoc = PictureDocument(*this);
    if (!pDoc || !pDoc->m_bSelected) return;
    if (!StoreSelection(m_settings.m_strPutSize, m_settings.m_nPutSizeCount, static_cast<int32_t>(nID),
                        pDoc->m_rcSelection))
        return;
    // Written to the settings with the others at exit, not now.
    m_host.StoredSelectionsChanged();
}

void CBMPSkivView::OnRecallSelection(UINT nID) {
    CBMPSkivDoc* pDoc = PictureDocument(*this);
    if (!pDoc) return;
    const char* pszText =
        StoredSelectionForCommand(m_settings.m_strPutSize, m_settings.m_nPutSizeCount, static_cast<int32_t>(nID));
    if (!pszText) return;
    CRect rc;
    if (!RecallStoredSelection(pszText, pDoc->m_rcImage, rc) || !ShowNewSelection(*this, *pDoc, rc))
        UiMessageBox(m_prompts, kNoOverlapMessage, MB_OK, m_hWnd);
}
