// The keyboard's selection commands as plain arithmetic on the selection record:
// sixteen steps that move the selection or its right or bottom edge by one pixel
// or by 32 pixels, and the clear command. The view's handlers call these, then
// redraw only the inverted frame when something changed.
#pragma once
#include <cstdint>

#include "core/Rect.h"
#include "document/SelectionRecord.h"

// The four step operations.
enum SelectionStepKind : int32_t {
    kStepMoveBy1 = 0,     // MoveSelectionBy1
    kStepMoveBy32 = 1,    // MoveSelectionBy32
    kStepResizeBy1 = 2,   // ResizeSelectionBy1 (right or bottom edge)
    kStepResizeBy32 = 3,  // ResizeSelectionBy32
};

// Directions, in the order the step operations take them. For the resize steps
// they name the way the right or bottom edge goes: left and up shrink.
enum SelectionStepDirection : int32_t {
    kStepLeft = 0,
    kStepRight = 1,
    kStepUp = 2,
    kStepDown = 3,
};

// The view's copy of the selection: top-left pixel and inclusive bottom-right
// pixel. Without a selection it spans the whole picture.
struct CSelectionCorners {
    CPoint ptAnchor;
    CPoint ptCorner;
};

// Anchor (left, top) and corner (right - 1, bottom - 1) of rc.
CSelectionCorners CornersOfRect(const CRect& rc);
// (anchor.x, anchor.y, corner.x + 1, corner.y + 1).
CRect RectOfCorners(const CSelectionCorners& c);

// A keyboard command of the view: which step it runs in which direction.
struct CSelectionStepCommand {
    int32_t nCommandId;
    SelectionStepKind kind;
    SelectionStepDirection direction;
    bool bNeedsSelection;  // enabled only with a selection (update handler)
};
// The command's step, or null for an id that is not one of the sixteen.
const CSelectionStepCommand* FindSelectionStepCommand(int32_t nCommandId);

// The handler's guard: true when the step may run. Without it the key does
// nothing at all (no sound). nImageWidth/nImageHeight are the view's picture size.
bool SelectionStepGuard(SelectionStepKind kind, SelectionStepDirection direction, const CSelectionCorners& c,
                        int32_t nImageWidth, int32_t nImageHeight);

// The step operation's rule on the corners, as it stands (no guard applied).
CSelectionCorners ApplySelectionStep(SelectionStepKind kind, SelectionStepDirection direction,
                                     const CSelectionCorners& c, int32_t nImageWidth, int32_t nImageHeight);

struct CSelectionStepResult {
    bool bChanged = false;      // false: leave the frame, record and status alone
    CSelectionRecord record;    // the record after the step (unchanged if !bChanged)
    CSelectionCorners corners;  // the view's new copy (unchanged if !bChanged)
};

// One keyboard command on the record: the guard, then the step. Nothing changes
// without a selection, when the guard fails, or when the step would leave a
// rectangle the record may not hold (so a picture size that disagrees with the
// record can never put the selection outside the picture).
CSelectionStepResult StepSelection(const CSelectionRecord& record, SelectionStepKind kind,
                                   SelectionStepDirection direction, int32_t nImageWidth, int32_t nImageHeight);

struct CClearSelectionResult {
    bool bHadSelection = false;  // the old frame must be inverted out and the view invalidated
    CSelectionRecord record;     // flag 0, rectangle = whole picture
    CSelectionCorners corners;   // (0, 0) and (W - 1, H - 1)
};

// The clear command.
CClearSelectionResult ClearSelectionCommand(const CSelectionRecord& record, int32_t nImageWidth, int32_t nImageHeight);

struct CReplaceSelectionResult {
    bool bApplied = false;       // false: the rectangle was refused, nothing changes
    bool bHadSelection = false;  // the old frame must be inverted out of the bitmap first
    CSelectionRecord record;     // the record with rc selected
    CSelectionCorners corners;   // the view's new copy
};

// A rectangle from the range dialog, margin removal or a stored selection becomes
// the selection (also where none existed); one the record may not hold (empty or
// outside the picture) is refused.
CReplaceSelectionResult ReplaceSelection(const CSelectionRecord& record, const CRect& rc);
