/*
 * Checks how a point near a selection becomes a zone number, and how that number then decides the
 * cursor, the edges a drag moves and what a mouse press does. HitZoneAt works on the rectangle and
 * point alone; ChooseCursor adds the state of the drag, picture and selection; DecidePress takes a
 * zone found beforehand. The tables rely on zones being numbered 0 to 9, with 0 for no zone.
 */
#include "view/HitZones.h"

#include <gtest/gtest.h>

// The grown selection spans columns 19 to 40 and rows 19 to 30. Corner squares are four pixels
// wide, such as 19 to 22 at the left, and edge bands three, such as 19 to 21. That is why (22, 22)
// is a corner while (22, 25) is already inside.
TEST(HitZones, ZonesOfALargeSelection) {
    // (20, 20, 40, 30): columns 20..39, rows 20..29.
    const CRect rc(20, 20, 40, 30);
    struct Case {
        int32_t x, y, nZone;
    };
    const Case cases[] = {
        {19, 19, kZoneTopLeft},     {22, 22, kZoneTopLeft},    {23, 21, kZoneTop},        {21, 23, kZoneLeft},
        {37, 19, kZoneTopRight},    {40, 22, kZoneTopRight},   {36, 19, kZoneTop},        {40, 30, kZoneBottomRight},
        {37, 27, kZoneBottomRight}, {19, 30, kZoneBottomLeft}, {22, 27, kZoneBottomLeft}, {19, 25, kZoneLeft},
        {21, 25, kZoneLeft},        {22, 25, kZoneInside},     {30, 19, kZoneTop},        {30, 21, kZoneTop},
        {30, 22, kZoneInside},      {38, 25, kZoneRight},      {40, 25, kZoneRight},      {37, 25, kZoneInside},
        {30, 28, kZoneBottom},      {30, 30, kZoneBottom},     {30, 27, kZoneInside},     {18, 25, kZoneNone},
        {41, 25, kZoneNone},        {30, 18, kZoneNone},       {30, 31, kZoneNone},       {23, 22, kZoneInside},
        {22, 23, kZoneInside},
    };
    for (const Case& c : cases) EXPECT_EQ(HitZoneAt(rc, CPoint(c.x, c.y)), c.nZone) << "(" << c.x << ", " << c.y << ")";
}

// Corner squares overlap here: the top-left one covers 9 to 12 both ways and the bottom-right one
// 10 to 13, so the order of the tests decides. Only (13, 13) is left to the bottom-right corner.
TEST(HitZones, EarlierTestWinsInASmallSelection) {
    // (12, 12) is in both the top-left and the bottom-right corner squares.
    EXPECT_EQ(HitZoneAt(CRect(10, 10, 13, 13), CPoint(12, 12)), kZoneTopLeft);
    EXPECT_EQ(HitZoneAt(CRect(10, 10, 13, 13), CPoint(13, 12)), kZoneTopRight);
    EXPECT_EQ(HitZoneAt(CRect(10, 10, 13, 13), CPoint(13, 13)), kZoneBottomRight);
    // A one-pixel selection: its whole grown square is the top-left corner.
    for (int32_t y = 4; y <= 6; ++y)
        for (int32_t x = 4; x <= 6; ++x) EXPECT_EQ(HitZoneAt(CRect(5, 5, 6, 6), CPoint(x, y)), kZoneTopLeft);
    // A four-pixel corner square from column 4 would reach column 7, but the grown selection ends
    // at 6, and that limit comes first.
    EXPECT_EQ(HitZoneAt(CRect(5, 5, 6, 6), CPoint(7, 5)), kZoneNone);
}

// Growing this rectangle by one pixel would pass INT32_MIN at the top if it were computed in 32
// bits.
TEST(HitZones, ExtremeCoordinatesDoNotOverflow) {
    const CRect rc(INT32_MAX - 2, INT32_MIN, INT32_MAX, INT32_MIN + 2);
    EXPECT_EQ(HitZoneAt(rc, CPoint(0, 0)), kZoneNone);
    EXPECT_EQ(HitZoneAt(CRect(0, 0, 10, 10), CPoint(INT32_MAX, INT32_MIN)), kZoneNone);
}

// The array is indexed by zone number, so its order must follow the zone values. Opposite corners
// share a diagonal cursor, and opposite edges share a straight one.
TEST(HitZones, CursorOfEachZone) {
    const ViewCursor expected[] = {kCursorWindowDefault, kCursorSizeNWSE, kCursorSizeNESW, kCursorSizeNWSE,
                                   kCursorSizeNESW,      kCursorSizeWE,   kCursorSizeNS,   kCursorSizeWE,
                                   kCursorSizeNS,        kCursorSizeAll};
    for (int32_t z = 0; z <= 9; ++z) EXPECT_EQ(CursorForZone(z), expected[z]) << z;
}

// A corner moves the two edges that meet there. Zone 9 moves all four, which shifts the selection
// without resizing it.
TEST(HitZones, EdgesEachZoneMoves) {
    struct Row {
        int32_t nZone;
        bool l, t, r, b;
    };
    const Row rows[] = {{0, false, false, false, false}, {1, true, true, false, false},  {2, false, true, true, false},
                        {3, false, false, true, true},   {4, true, false, false, true},  {5, true, false, false, false},
                        {6, false, true, false, false},  {7, false, false, true, false}, {8, false, false, false, true},
                        {9, true, true, true, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(ZoneMovesLeft(row.nZone), row.l) << row.nZone;
        EXPECT_EQ(ZoneMovesTop(row.nZone), row.t) << row.nZone;
        EXPECT_EQ(ZoneMovesRight(row.nZone), row.r) << row.nZone;
        EXPECT_EQ(ZoneMovesBottom(row.nZone), row.b) << row.nZone;
    }
}

TEST(HitZones, ChooseCursor) {
    const CRect rc(10, 10, 50, 50);
    // During a drag nothing changes.
    CCursorChoice c = ChooseCursor(true, true, true, true, rc, CPoint(0, 0), kZoneRight);
    EXPECT_TRUE(c.bHandled);
    EXPECT_TRUE(c.bKeepCursor);
    // The zone passed in comes back although (0, 0) lies outside the selection, so a drag keeps
    // the edge it started with when the pointer runs ahead of it.
    EXPECT_EQ(c.nHitZone, kZoneRight);
    // A picture without a selection: the cross.
    c = ChooseCursor(false, true, true, false, CRect(0, 0, 100, 100), CPoint(5, 5), kZoneInside);
    EXPECT_TRUE(c.bHandled);
    // The zone passed in was kZoneInside; outside a drag it is worked out anew, so a stale zone
    // can't survive the loss of the selection.
    EXPECT_EQ(c.nHitZone, kZoneNone);
    EXPECT_EQ(c.cursor, kCursorCross);
    // Over the selection's inside.
    c = ChooseCursor(false, true, true, true, rc, CPoint(30, 30), kZoneNone);
    EXPECT_TRUE(c.bHandled);
    EXPECT_EQ(c.nHitZone, kZoneInside);
    EXPECT_EQ(c.cursor, kCursorSizeAll);
    // Outside the grown selection, off the client area, or without a picture: the
    // window's own cursor and zone 0.
    for (const CCursorChoice& d : {ChooseCursor(false, true, true, true, rc, CPoint(60, 60), kZoneInside),
                                   ChooseCursor(false, false, true, true, rc, CPoint(30, 30), kZoneInside),
                                   ChooseCursor(false, true, false, false, rc, CPoint(30, 30), kZoneInside)}) {
        EXPECT_FALSE(d.bHandled);
        EXPECT_FALSE(d.bKeepCursor);
        EXPECT_EQ(d.nHitZone, kZoneNone);
        EXPECT_EQ(d.cursor, kCursorWindowDefault);
    }
}

// The picture is tested before the zone: at (5, 80) the press is ignored even with zone 9. Right
// and bottom are exclusive, so (99, 79) is the last pixel that starts a selection. Over a selected
// picture the zone alone decides, which is why (50, 50) beeps with zone 0 and edits with zone 7.
TEST(HitZones, PressDecision) {
    const CRect rcImage(0, 0, 100, 80);
    struct Case {
        const char* name;
        bool bBitmap, bSelected;
        int32_t nZone;
        CPoint pt;
        PressAction action;
    };
    const Case cases[] = {
        {"no picture", false, false, 0, CPoint(5, 5), kPressIgnore},
        {"beyond the picture's right", true, false, 0, CPoint(100, 5), kPressIgnore},
        {"beyond the picture's bottom", true, true, 9, CPoint(5, 80), kPressIgnore},
        {"left of the picture", true, false, 0, CPoint(-1, 5), kPressIgnore},
        {"new selection", true, false, 0, CPoint(99, 79), kPressRubberBand},
        {"outside the grown selection", true, true, 0, CPoint(50, 50), kPressBeep},
        {"on an edge", true, true, 7, CPoint(50, 50), kPressEditSelection},
        {"inside", true, true, 9, CPoint(0, 0), kPressEditSelection},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecidePress(c.bBitmap, c.bSelected, c.nZone, rcImage, c.pt), c.action) << c.name;
}
