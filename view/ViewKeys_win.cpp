// The view's keyboard editing: the sixteen step commands with their guards, the
// four step operations that redraw only the inverted frame (in the display bitmap
// and on the window at the scroll offset), clearing the selection, and the
// carry-over switch.
#include "view/BMPSkivView.h"

#include "document/BMPSkivDoc.h"
#include "settings/Settings.h"
#include "ui/CmdTarget.h"
#include "view/SelectionSteps.h"

namespace {

// The common frame update of the four step operations: the old frame is
// inverted out of the bitmap and the window, the step applied to the record, the
// new frame inverted in. Nothing at all happens when the step changes nothing
// (no selection, or the record refuses the result). During a mouse drag the
// view's corners lag behind the record and the band is on the window only, so a
// key then would invert the wrong frame; the keys wait for the release.
void RunStep(CBMPSkivView& view, SelectionStepKind kind, int nDirection) {
    CBMPSkivDoc* pDoc = view.GetDocument();
    if (!pDoc || !pDoc->m_bSelected || view.m_bDragging) return;
    if (nDirection < kStepLeft || nDirection > kStepDown) return;
    const CSelectionStepResult r = StepSelection(*pDoc, kind, static_cast<SelectionStepDirection>(nDirection),
                                                 view.m_nImageWidth, view.m_nImageHeight);
    if (!r.bChanged) return;
    view.InvertFrame(view.m_ptAnchor, view.m_ptCorner);
    view.SetCorners(r.corners);
    static_cast<CSelectionRecord&>(*pDoc) = r.record;
    view.InvertFrame(view.m_ptAnchor, view.m_ptCorner);
    pDoc->ShowSelectionStatus();
}

}  // namespace

void CBMPSkivView::OnSelectionStep(UINT nID) {
    const CSelectionStepCommand* pStep = FindSelectionStepCommand(static_cast<int32_t>(nID));
    CBMPSkivDoc* pDoc = GetDocument();
    if (!pStep || !pDoc || !pDoc->m_bSelected) return;
    // At the picture's edge or the minimum size the key does nothing, silently.
    const CSelectionCorners corners = {CPoint(m_ptAnchor.x, m_ptAnchor.y), CPoint(m_ptCorner.x, m_ptCorner.y)};
    if (!SelectionStepGuard(pStep->kind, pStep->direction, corners, m_nImageWidth, m_nImageHeight)) return;
    switch (pStep->kind) {
    case kStepMoveBy1: MoveSelectionBy1(pStep->direction); break;
    case kStepMoveBy32: MoveSelectionBy32(pStep->direction); break;
    case kStepResizeBy1: ResizeSelectionBy1(pStep->direction); break;
    case kStepResizeBy32: ResizeSelectionBy32(pStep->direction); break;
    }
}

void CBMPSkivView::MoveSelectionBy1(int nDirection) { RunStep(*this, kStepMoveBy1, nDirection); }
void CBMPSkivView::MoveSelectionBy32(int nDirection) { RunStep(*this, kStepMoveBy32, nDirection); }
void CBMPSkivView::ResizeSelectionBy1(int nDirection) { RunStep(*this, kStepResizeBy1, nDirection); }
void CBMPSkivView::ResizeSelectionBy32(int nDirection) { RunStep(*this, kStepResizeBy32, nDirection); }

void CBMPSkivView::OnEditClearSelection() {
    CBMPSkivDoc* pDoc = GetDocument();
    // Not in the middle of a drag: the release would put the frame back.
    if (!pDoc || m_bDragging) return;
    const CClearSelectionResult r = ClearSelectionCommand(*pDoc, m_nImageWidth, m_nImageHeight);
    if (r.bHadSelection) {
        // The repaint from the bitmap takes the frame off the window.
        InvertFrame(m_ptAnchor, m_ptCorner, kIntoBitmap);
        Invalidate(true);
    }
    SetCorners(r.corners);
    static_cast<CSelectionRecord&>(*pDoc) = r.record;
    pDoc->ShowSelectionStatus();
}

void CBMPSkivView::OnFileEnclosureSuccession() {
    m_settings.m_bEnclosureSuccession = m_settings.m_bEnclosureSuccession ? 0 : 1;
}

void CBMPSkivView::OnUpdateFileEnclosureSuccession(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_settings.m_bEnclosureSuccession ? 1 : 0);
}
