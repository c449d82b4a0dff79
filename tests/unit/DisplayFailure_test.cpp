#include "view/DisplayFailure.h"

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "formats/Dib.h"

namespace {

// A carried-over selection on a picture the screen refused must not survive into
// an empty document, where the keys, Save As and the batch would still act on it.
TEST(DisplayFailure, NothingOfTheUndisplayablePictureStays) {
    CDib picture;
    skivtest::MakeDib(picture, 24, 40, 30);
    CSelectionRecord record;
    record.ApplyCarryOver(false, 40, 30);
    ASSERT_TRUE(record.SetSelection(CRect(5, 5, 20, 15)));

    DropUndisplayablePicture(record, picture);
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(record.m_bSelected, 0);
    EXPECT_EQ(record.m_rcSelection, record.m_rcImage);
    EXPECT_EQ(record.StatusText(), " 選択範囲なし");
    EXPECT_STREQ(kBitmapFailed, "ビットマップを作成できませんでした");
}

}  // namespace
