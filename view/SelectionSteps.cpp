/*
 * Moves or resizes the selection by 1 or 32 pixels, working on inclusive corner pixels and storing
 * the outcome as a rectangle with exclusive right and bottom. StepSelection turns the record's
 * rectangle into corners, asks the guard, applies the step, converts back and lets SetSelection
 * have the last word. The guard has to run before ApplySelectionStep, whose one-pixel steps check
 * no edge. The caller's record is never altered; each command returns a changed copy with matching
 * corners.
 */
#include "view/SelectionSteps.h"

#include "res/resource.h"

CSelectionCorners CornersOfRect(const CRect& rc) {
    return {CPoint(rc.left, rc.top), CPoint(rc.right - 1, rc.bottom - 1)};
}

// Undoes CornersOfRect: (0, 0, 10, 10) becomes the corners (0, 0) and (9, 9) and comes back the
// same. The two must keep the same offset of one.
CRect RectOfCorners(const CSelectionCorners& c) {
    return CRect(c.ptAnchor.x, c.ptAnchor.y, c.ptCorner.x + 1, c.ptCorner.y + 1);
}

namespace {

// The sixteen keys; the one-pixel commands share the view's update handler, so
// they are unreachable without a selection; the 32-pixel ones are always enabled.
const CSelectionStepCommand kStepCommands[] = {
    {ID_MOVE_LEFT, kStepMoveBy1, kStepLeft, true},
    {ID_MOVE_RIGHT, kStepMoveBy1, kStepRight, true},
    {ID_MOVE_UP, kStepMoveBy1, kStepUp, true},
    {ID_MOVE_DOWN, kStepMoveBy1, kStepDown, true},
    {ID_MOVE_LEFT32, kStepMoveBy32, kStepLeft, false},
    {ID_MOVE_RIGHT32, kStepMoveBy32, kStepRight, false},
    {ID_MOVE_UP32, kStepMoveBy32, kStepUp, false},
    {ID_MOVE_DOWN32, kStepMoveBy32, kStepDown, false},
    {ID_RESIZE_LEFT, kStepResizeBy1, kStepLeft, true},
    {ID_RESIZE_RIGHT, kStepResizeBy1, kStepRight, true},
    {ID_RESIZE_UP, kStepResizeBy1, kStepUp, true},
    {ID_RESIZE_DOWN, kStepResizeBy1, kStepDown, true},
    {ID_RESIZE_LEFT32, kStepResizeBy32, kStepLeft, false},
    {ID_RESIZE_RIGHT32, kStepResizeBy32, kStepRight, false},
    {ID_RESIZE_UP32, kStepResizeBy32, kStepUp, false},
    {ID_RESIZE_DOWN32, kStepResizeBy32, kStepDown, false},
};

// Moves the pair a <= b along one axis by 32 or by what is left to the edge
// [0, n - 1]; widened so that no picture size overflows.
void Move32(int32_t& a, int32_t& b, bool bTowardZero, int32_t n) {
    if (bTowardZero) {
        if (a >= 32) {
            a -= 32;
            b -= 32;
        } else {
            // b has to move while a still holds the distance to the edge; zeroing a first would
            // stretch the selection. From a 20 and b 50 this gives 0 and 30, the length unchanged.
            b -= a;
            a = 0;
        }
    } else {
        // With n 100 the last position that can take a full step is b 67, which lands on 99. From
        // b 70 the distance d is 29, and both ends move by that.
        if (static_cast<int64_t>(b) > static_cast<int64_t>(n) - 33) {
            const int64_t d = static_cast<int64_t>(n) - 1 - b;
            a = static_cast<int32_t>(a + d);
            b = static_cast<int32_t>(b + d);
        } else {
            a += 32;
            b += 32;
        }
    }
}

// Moves the far edge b (a is the near one) by 32 or to the limit.
void Resize32(int32_t a, int32_t& b, bool bShrink, int32_t n) {
    if (bShrink) {
        // Shrinking stops at one pixel, since b equal to a is a single inclusive pixel: a 10 and b
        // 30 give b 10, where a full step would pass the near edge.
        if (static_cast<int64_t>(b) - a < 32)
            b = a;
        else
            b -= 32;
    } else {
        // Growing stops at the last pixel: with n 100, b 80 has 19 pixels left and goes to 99.
        if (static_cast<int64_t>(n) - 1 - b < 32)
            b = n - 1;
        else
            b += 32;
    }
}

}  // namespace

const CSelectionStepCommand* FindSelectionStepCommand(int32_t nCommandId) {
    // The pointer leads into the static table, so it stays valid and the caller must not free it.
    for (const CSelectionStepCommand& cmd : kStepCommands)
        if (cmd.nCommandId == nCommandId) return &cmd;
    return nullptr;
}

bool SelectionStepGuard(SelectionStepKind kind, SelectionStepDirection direction, const CSelectionCorners& c,
                        int32_t nImageWidth, int32_t nImageHeight) {
    const bool bMove = kind == kStepMoveBy1 || kind == kStepMoveBy32;
    const int64_t nLastX = static_cast<int64_t>(nImageWidth) - 1;
    const int64_t nLastY = static_cast<int64_t>(nImageHeight) - 1;
    switch (direction) {
    // A move toward zero needs room before the anchor, while a shrink needs more than one pixel of
    // length. Right and down share one test for both kinds, because the corner is the leading edge
    // either way.
    case kStepLeft: return bMove ? c.ptAnchor.x > 0 : c.ptAnchor.x < c.ptCorner.x;
    case kStepRight: return c.ptCorner.x < nLastX;
    case kStepUp: return bMove ? c.ptAnchor.y > 0 : c.ptAnchor.y < c.ptCorner.y;
    case kStepDown: return c.ptCorner.y < nLastY;
    }
    // Reached only for a direction value outside the four enumerators.
    return false;
}

CSelectionCorners ApplySelectionStep(SelectionStepKind kind, SelectionStepDirection direction,
                                     const CSelectionCorners& c, int32_t nImageWidth, int32_t nImageHeight) {
    CSelectionCorners r = c;
    const bool bHorizontal = direction == kStepLeft || direction == kStepRight;
    const bool bTowardZero = direction == kStepLeft || direction == kStepUp;
    // a and b refer to the chosen axis of the copy r, so one switch serves both axes and the other
    // axis stays as it was.
    int32_t& a = bHorizontal ? r.ptAnchor.x : r.ptAnchor.y;
    int32_t& b = bHorizontal ? r.ptCorner.x : r.ptCorner.y;
    const int32_t n = bHorizontal ? nImageWidth : nImageHeight;
    const int32_t d = bTowardZero ? -1 : 1;
    switch (kind) {
    case kStepMoveBy1:
        a += d;
        b += d;
        break;
    case kStepMoveBy32: Move32(a, b, bTowardZero, n); break;
    // Only the corner moves. Without the guard, shrinking a one-pixel selection would put b below
    // a.
    case kStepResizeBy1: b += d; break;
    case kStepResizeBy32: Resize32(a, b, bTowardZero, n); break;
    }
    return r;
}

CSelectionStepResult StepSelection(const CSelectionRecord& record, SelectionStepKind kind,
                                   SelectionStepDirection direction, int32_t nImageWidth, int32_t nImageHeight) {
    CSelectionStepResult result;
    // The result starts as the unchanged state, so each early return below reports that nothing
    // happened.
    result.record = record;
    result.corners = CornersOfRect(record.m_rcSelection);
    if (!record.m_bSelected) return result;
    if (!SelectionStepGuard(kind, direction, result.corners, nImageWidth, nImageHeight)) return result;
    const CSelectionCorners next = ApplySelectionStep(kind, direction, result.corners, nImageWidth, nImageHeight);
    const CRect rc = RectOfCorners(next);
    // SetSelection works on the copy and may refuse the rectangle; bChanged and the new corners
    // are set only after it accepts, which keeps record and corners in agreement.
    if (rc == record.m_rcSelection || !result.record.SetSelection(rc)) return result;
    result.bChanged = true;
    result.corners = next;
    return result;
}

CClearSelectionResult ClearSelectionCommand(const CSelectionRecord& record, int32_t nImageWidth, int32_t nImageHeight) {
    CClearSelectionResult result;
    result.bHadSelection = record.m_bSelected != 0;
    result.record = record;
    result.record.ClearSelection();
    // The corners come from the size passed in, not from the record: 640 by 480 gives (0, 0) and
    // (639, 479).
    result.corners = {CPoint(0, 0), CPoint(nImageWidth - 1, nImageHeight - 1)};
    return result;
}

CReplaceSelectionResult ReplaceSelection(const CSelectionRecord& record, const CRect& rc) {
    CReplaceSelectionResult result;
    result.record = record;
    result.bHadSelection = record.m_bSelected != 0;
    result.corners = CornersOfRect(record.m_rcSelection);
    // On refusal the corners still describe the old selection.
    if (!result.record.SetSelection(rc)) return result;
    result.bApplied = true;
    result.corners = CornersOfRect(rc);
    return result;
}
