/*
 * Checks how a stored selection rectangle reacts to the keyboard step commands, to clearing and to
 * being replaced. A test builds a record for a picture of a given size, passes it with a command
 * to the function under test, and compares the returned record, flags and corners with expected
 * values. The input record is taken by the caller as unchanged, so a sequence of steps works by
 * feeding the returned record into the next call. Rectangles exclude their right and bottom edges,
 * while the corner pairs name the last pixel inside, so a width of 640 ends at corner 639.
 */
#include "view/SelectionSteps.h"

#include <gtest/gtest.h>

#include <random>

#include "res/resource.h"

namespace {

// Gives a record for a w by h picture with nothing selected. In that state m_rcSelection is the
// whole picture and m_bSelected is false, so the flag, not the rectangle, tells whether a
// selection exists.
CSelectionRecord Picture(int32_t w, int32_t h) {
    CSelectionRecord r;
    r.ApplyCarryOver(false, w, h);
    return r;
}

// The rectangle has to lie inside the picture and hold at least one pixel, or SetSelection refuses
// it. EXPECT is used because a gtest ASSERT cannot return from a function with a result.
CSelectionRecord Selected(int32_t w, int32_t h, const CRect& rc) {
    CSelectionRecord r = Picture(w, h);
    EXPECT_TRUE(r.SetSelection(rc));
    return r;
}

// Runs a command by id as the view's handler would.
CSelectionStepResult RunCommand(const CSelectionRecord& r, int32_t nId) {
    // The id must be in the command table, because cmd is read right after the lookup. A caller
    // that walks a range of ids looks each one up first.
    const CSelectionStepCommand* cmd = FindSelectionStepCommand(nId);
    EXPECT_NE(cmd, nullptr) << nId;
    // The picture starts at (0, 0), so right and bottom are its width and height. Taking them from
    // the record keeps the size given to the guard equal to the size the record checks against.
    return StepSelection(r, cmd->kind, cmd->direction, r.m_rcImage.right, r.m_rcImage.bottom);
}

// A record has two legal states: selected with a valid rectangle, or not selected with the
// rectangle equal to the whole picture.
void ExpectInvariants(const CSelectionRecord& r) {
    if (r.m_bSelected)
        EXPECT_TRUE(r.IsValidSelection(r.m_rcSelection));
    else
        EXPECT_EQ(r.m_rcSelection, r.m_rcImage);
}

}  // namespace

TEST(SelectionSteps, CommandTableMapsEveryKey) {
    struct Row {
        int32_t nId;
        SelectionStepKind kind;
        SelectionStepDirection dir;
        bool bNeeds;
    };
    // The steps by 1 are marked as needing a selection and the steps by 32 are not. The mark does
    // not mean that a step by 32 acts without one: StepSelection then reports no change.
    const Row rows[] = {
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
    for (const Row& row : rows) {
        const CSelectionStepCommand* cmd = FindSelectionStepCommand(row.nId);
        // A missing entry must end the test here, since the next lines read through the pointer.
        ASSERT_NE(cmd, nullptr) << row.nId;
        EXPECT_EQ(cmd->kind, row.kind) << row.nId;
        EXPECT_EQ(cmd->direction, row.dir) << row.nId;
        EXPECT_EQ(cmd->bNeedsSelection, row.bNeeds) << row.nId;
    }
    // Selecting a range and clearing are selection commands but not steps, so the lookup has to
    // answer null for them.
    EXPECT_EQ(FindSelectionStepCommand(ID_EDIT_SELECT_RANGE), nullptr);
    EXPECT_EQ(FindSelectionStepCommand(ID_EDIT_CLEAR_SELECTION), nullptr);
}

// A single pixel at the origin is at two limits at once: there is no room to the left or above,
// and one pixel less would leave an empty rectangle. Resizing left or up moves the right or bottom
// edge, so those keys meet the size limit, not the picture's edge.
TEST(SelectionSteps, OnePixelAtOriginIgnoresKeysTowardTheOrigin) {
    const CSelectionRecord r = Selected(100, 100, CRect(0, 0, 1, 1));
    for (int32_t nId : {ID_MOVE_LEFT, ID_MOVE_UP, ID_RESIZE_LEFT, ID_RESIZE_UP, ID_RESIZE_LEFT32, ID_RESIZE_UP32,
                        ID_MOVE_LEFT32, ID_MOVE_UP32}) {
        CSelectionStepResult res = RunCommand(r, nId);
        EXPECT_FALSE(res.bChanged) << nId;
        EXPECT_EQ(res.record.m_rcSelection, CRect(0, 0, 1, 1)) << nId;
    }
}

// Both the changed and the refused steps are listed with the full rectangle, so an edge that
// should have stayed put is checked too.
TEST(SelectionSteps, StepRulesTable) {
    struct Case {
        const char* name;
        int32_t w, h;
        CRect before;
        int32_t nId;
        bool bChanged;
        CRect after;
    };
    // A move by 32 goes as far as the room allows: from left 20 it goes 20, giving 0 to 50, and
    // with right edge 91 in a width of 100 it goes 9. A resize keeps left and top. Growing stops
    // at the picture, so 80 + 32 becomes 100; shrinking stops at one pixel, so a width of 10
    // becomes 1, while a width of 50 becomes 18 and the right edge 28.
    const Case cases[] = {
        {"left by 1", 100, 100, CRect(10, 10, 20, 20), ID_MOVE_LEFT, true, CRect(9, 10, 19, 20)},
        {"down by 1", 100, 100, CRect(10, 10, 20, 20), ID_MOVE_DOWN, true, CRect(10, 11, 20, 21)},
        {"right by 1 at the edge", 100, 100, CRect(90, 10, 100, 20), ID_MOVE_RIGHT, false, CRect(90, 10, 100, 20)},
        {"ctrl+left from 20 stops at 0", 100, 100, CRect(20, 5, 70, 9), ID_MOVE_LEFT32, true, CRect(0, 5, 50, 9)},
        {"ctrl+left at 0 does nothing", 100, 100, CRect(0, 5, 50, 9), ID_MOVE_LEFT32, false, CRect(0, 5, 50, 9)},
        {"ctrl+left by a full 32", 100, 100, CRect(40, 5, 50, 9), ID_MOVE_LEFT32, true, CRect(8, 5, 18, 9)},
        {"ctrl+right 9 to the edge", 100, 100, CRect(50, 0, 91, 1), ID_MOVE_RIGHT32, true, CRect(59, 0, 100, 1)},
        {"ctrl+right by a full 32", 100, 100, CRect(10, 0, 20, 1), ID_MOVE_RIGHT32, true, CRect(42, 0, 52, 1)},
        {"ctrl+right exactly 32 left", 100, 100, CRect(10, 0, 67, 1), ID_MOVE_RIGHT32, true, CRect(42, 0, 99, 1)},
        {"ctrl+down to the edge", 100, 50, CRect(0, 30, 5, 40), ID_MOVE_DOWN32, true, CRect(0, 40, 5, 50)},
        {"ctrl+up short of 32", 100, 50, CRect(0, 31, 5, 40), ID_MOVE_UP32, true, CRect(0, 0, 5, 9)},
        {"shift+left shrinks", 100, 100, CRect(10, 10, 20, 20), ID_RESIZE_LEFT, true, CRect(10, 10, 19, 20)},
        {"shift+left never below 1", 100, 100, CRect(10, 10, 11, 20), ID_RESIZE_LEFT, false, CRect(10, 10, 11, 20)},
        {"shift+right at last column", 100, 100, CRect(10, 10, 100, 20), ID_RESIZE_RIGHT, false,
         CRect(10, 10, 100, 20)},
        {"shift+down grows", 100, 100, CRect(10, 10, 20, 20), ID_RESIZE_DOWN, true, CRect(10, 10, 20, 21)},
        {"ctrl+shift+left 10 wide to 1", 100, 100, CRect(10, 10, 20, 20), ID_RESIZE_LEFT32, true,
         CRect(10, 10, 11, 20)},
        {"ctrl+shift+left by 32", 100, 100, CRect(10, 10, 60, 20), ID_RESIZE_LEFT32, true, CRect(10, 10, 28, 20)},
        {"ctrl+shift+right to edge", 100, 100, CRect(10, 10, 80, 20), ID_RESIZE_RIGHT32, true, CRect(10, 10, 100, 20)},
        {"ctrl+shift+up 33 high", 100, 100, CRect(0, 0, 1, 33), ID_RESIZE_UP32, true, CRect(0, 0, 1, 1)},
        {"ctrl+shift+down by 32", 100, 100, CRect(0, 0, 1, 10), ID_RESIZE_DOWN32, true, CRect(0, 0, 1, 42)},
    };
    for (const Case& c : cases) {
        const CSelectionRecord r = Selected(c.w, c.h, c.before);
        const CSelectionStepResult res = RunCommand(r, c.nId);
        EXPECT_EQ(res.bChanged, c.bChanged) << c.name;
        EXPECT_EQ(res.record.m_rcSelection, c.after) << c.name;
        EXPECT_TRUE(res.record.m_bSelected) << c.name;
        // The corners must describe the selection after a refused step as well, because a caller
        // gets them in either case.
        EXPECT_EQ(RectOfCorners(res.corners), c.after) << c.name;
    }
}

TEST(SelectionSteps, NothingHappensWithoutASelection) {
    const CSelectionRecord r = Picture(640, 480);
    // The loop runs over the numbers between two ids, so the commands it reaches depend on the
    // numbering in resource.h. Ids in between that are no steps are skipped.
    for (int32_t nId = ID_RESIZE_LEFT; nId <= ID_RESIZE_DOWN32; ++nId) {
        if (!FindSelectionStepCommand(nId)) continue;
        const CSelectionStepResult res = RunCommand(r, nId);
        EXPECT_FALSE(res.bChanged) << nId;
        EXPECT_FALSE(res.record.m_bSelected) << nId;
        // The whole-picture rectangle of an unselected record must not be taken for a selection
        // that could shrink.
        EXPECT_EQ(res.record.m_rcSelection, CRect(0, 0, 640, 480)) << nId;
    }
}

TEST(SelectionSteps, ViewSizeThatDisagreesWithTheRecordCannotEscapeThePicture) {
    // The guards use the view's picture size; should it ever be larger than the
    // record's picture, the record still refuses to leave the picture.
    const CSelectionRecord r = Selected(100, 100, CRect(90, 0, 100, 10));
    // With a width of 200 the right edge 100 seems to have room, but the moved rectangle (91, 0,
    // 101, 10) leaves the record's 100 columns. The record's refusal decides bChanged.
    const CSelectionStepResult res = StepSelection(r, kStepMoveBy1, kStepRight, 200, 100);
    EXPECT_FALSE(res.bChanged);
    EXPECT_EQ(res.record.m_rcSelection, CRect(90, 0, 100, 10));
}

TEST(SelectionSteps, ClearLeavesTheWholePicture) {
    const CSelectionRecord r = Selected(640, 480, CRect(10, 20, 110, 70));
    const CClearSelectionResult res = ClearSelectionCommand(r, 640, 480);
    // bHadSelection tells the state before the call, which is why clearing the returned record
    // again gives false below.
    EXPECT_TRUE(res.bHadSelection);
    EXPECT_FALSE(res.record.m_bSelected);
    EXPECT_EQ(res.record.m_rcSelection, CRect(0, 0, 640, 480));
    EXPECT_EQ(res.corners.ptAnchor, CPoint(0, 0));
    EXPECT_EQ(res.corners.ptCorner, CPoint(639, 479));
    EXPECT_EQ(res.record.StatusText(), " 選択範囲なし");
    EXPECT_FALSE(ClearSelectionCommand(res.record, 640, 480).bHadSelection);
}

TEST(SelectionSteps, GuardsMatchTheRuleSoEveryAllowedStepChangesSomething) {
    // Random walks over all sixteen keys and the clear command on pictures from
    // 1 x 1 up: the record's invariants hold after every step, a step that the
    // guard allows always changes the selection, and the size changes only for
    // the resize steps.
    std::mt19937 rng(12345);
    const int32_t sizes[][2] = {{1, 1}, {1, 40}, {40, 1}, {2, 3}, {33, 33}, {64, 65}, {100, 37}};
    const int32_t ids[] = {ID_MOVE_LEFT,     ID_MOVE_RIGHT,     ID_MOVE_UP,     ID_MOVE_DOWN,
                           ID_MOVE_LEFT32,   ID_MOVE_RIGHT32,   ID_MOVE_UP32,   ID_MOVE_DOWN32,
                           ID_RESIZE_LEFT,   ID_RESIZE_RIGHT,   ID_RESIZE_UP,   ID_RESIZE_DOWN,
                           ID_RESIZE_LEFT32, ID_RESIZE_RIGHT32, ID_RESIZE_UP32, ID_RESIZE_DOWN32};
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        // The walk starts without a selection, so keys picked before the first fresh selection
        // exercise the refused case.
        CSelectionRecord r = Picture(w, h);
        for (int nStep = 0; nStep < 3000; ++nStep) {
            // Of the 20 picks, 0 to 15 are keys, 16 clears and 17 to 19 make a new selection,
            // which keeps the walk from staying unselected for long.
            const int nPick = static_cast<int>(rng() % 20);
            if (nPick == 16) {
                r = ClearSelectionCommand(r, w, h).record;
            } else if (nPick >= 17) {
                // A fresh selection somewhere in the picture, as a press would make.
                const int32_t x = static_cast<int32_t>(rng() % w), y = static_cast<int32_t>(rng() % h);
                // x is below w, so w - x is at least 1 and the modulo is defined. x2 is the last
                // column inside, at most w - 1, and the 1 added below turns it into the excluded
                // edge.
                const int32_t x2 = x + static_cast<int32_t>(rng() % (w - x)),
                              y2 = y + static_cast<int32_t>(rng() % (h - y));
                ASSERT_TRUE(r.SetSelection(CRect(x, y, x2 + 1, y2 + 1)));
            } else {
                const CSelectionStepCommand* cmd = FindSelectionStepCommand(ids[nPick]);
                const CSelectionStepResult res = StepSelection(r, cmd->kind, cmd->direction, w, h);
                // The guard sees only corners and would treat the whole picture of an unselected
                // record as a selection, so the flag is tested first.
                const bool bGuard = r.m_bSelected &&
                                    SelectionStepGuard(cmd->kind, cmd->direction, CornersOfRect(r.m_rcSelection), w, h);
                ASSERT_EQ(res.bChanged, bGuard) << "picture " << w << "x" << h << " command " << ids[nPick];
                if (res.bChanged) {
                    const bool bResize = cmd->kind == kStepResizeBy1 || cmd->kind == kStepResizeBy32;
                    if (!bResize) {
                        EXPECT_EQ(res.record.m_rcSelection.Width(), r.m_rcSelection.Width());
                        EXPECT_EQ(res.record.m_rcSelection.Height(), r.m_rcSelection.Height());
                    } else {
                        EXPECT_EQ(res.record.m_rcSelection.left, r.m_rcSelection.left);
                        EXPECT_EQ(res.record.m_rcSelection.top, r.m_rcSelection.top);
                    }
                    EXPECT_EQ(RectOfCorners(res.corners), res.record.m_rcSelection);
                }
                r = res.record;
            }
            ExpectInvariants(r);
            // The EXPECT checks above do not stop the walk. This ends it at the first bad step,
            // before later steps build on a wrong record.
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
    }
}

TEST(SelectionSteps, ReplaceSelectionCreatesOrRefuses) {
    // An edge equal to the picture size is accepted, since 320 is the excluded edge of the last
    // column, 319.
    CReplaceSelectionResult res = ReplaceSelection(Picture(320, 240), CRect(0, 0, 320, 240));
    EXPECT_TRUE(res.bApplied);
    EXPECT_FALSE(res.bHadSelection);
    EXPECT_TRUE(res.record.m_bSelected);
    EXPECT_EQ(res.corners.ptCorner, CPoint(319, 239));

    res = ReplaceSelection(res.record, CRect(5, 6, 7, 8));
    EXPECT_TRUE(res.bApplied);
    EXPECT_TRUE(res.bHadSelection);
    EXPECT_EQ(res.corners.ptAnchor, CPoint(5, 6));
    EXPECT_EQ(res.corners.ptCorner, CPoint(6, 7));

    // In order: zero width, a negative left edge, a right edge one past the width of 320, and
    // reversed edges. A refusal hands back the old selection and its corners, not an empty result.
    for (const CRect& bad : {CRect(5, 5, 5, 9), CRect(-1, 0, 10, 10), CRect(0, 0, 321, 10), CRect(9, 9, 3, 3)}) {
        const CReplaceSelectionResult r2 = ReplaceSelection(res.record, bad);
        EXPECT_FALSE(r2.bApplied);
        EXPECT_EQ(r2.record.m_rcSelection, CRect(5, 6, 7, 8));
        EXPECT_EQ(RectOfCorners(r2.corners), CRect(5, 6, 7, 8));
    }
}
