// The cut a rectangle gets before a picture is saved from it.
#include <gtest/gtest.h>

#include "core/Rect.h"

TEST(ClipToPictureTest, CutsToThePictureOrRefuses) {
    // A 10 x 8 picture throughout.
    const struct {
        CRect in;
        bool bOk;
        CRect out;  // when bOk
    } cases[] = {
        {{2, 3, 5, 7}, true, {2, 3, 5, 7}},       // inside: as it is
        {{0, 0, 10, 8}, true, {0, 0, 10, 8}},     // the whole picture
        {{-4, -2, 3, 2}, true, {0, 0, 3, 2}},     // negative left and top become 0
        {{7, 5, 40, 30}, true, {7, 5, 10, 8}},    // right and bottom stop at the edge
        {{-5, -5, 50, 50}, true, {0, 0, 10, 8}},  // larger on every side
        {{9, 7, 10, 8}, true, {9, 7, 10, 8}},     // the last pixel
        {{10, 0, 12, 8}, false, {}},              // starts at the right edge
        {{0, 8, 10, 9}, false, {}},               // starts at the bottom edge
        {{3, 3, 3, 6}, false, {}},                // no width
        {{3, 6, 5, 2}, false, {}},                // upside down
        {{-6, 0, -1, 8}, false, {}},              // wholly left of the picture
        {{0, -9, 10, 0}, false, {}},              // wholly above it
    };
    for (const auto& c : cases) {
        CRect r = c.in;
        EXPECT_EQ(ClipToPicture(10, 8, r.left, r.top, r.right, r.bottom), c.bOk)
            << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
        if (c.bOk) EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top;
    }
}
