// The batch dialog's rules without its window: the settings it starts from and
// gives back (filter indexes shifted by one, the target folder never stored),
// the kind list out of the Open filter, the chain of the conditions and the file
// list's case-blind duplicates.
#include <gtest/gtest.h>

#include <cstring>

#include "batch/BatchDialogValues.h"
#include "core/Margins.h"
#include "settings/Settings.h"

namespace {

TEST(BatchDialogValues, SettingsComeInShiftedAndGoBackWithoutTheTargetFolder) {
    CSettings s;
    std::strcpy(s.m_szCurrentDirectory, "C:\\work");
    s.m_nTargetMode = 1;
    s.m_nLoadFilterIndex = 3;
    s.m_strTargetFileDirectory = "C:\\files";
    s.m_strBatchSaveDirectory = "C:\\out";
    s.m_nSaveFilterIndex = 2;
    s.m_strSaveFilenamePlus = "*_*";
    s.m_bBatchOption = 1;
    s.m_bColorEqual = 0;
    s.m_bSizeEqual = 1;
    s.m_bImageEqual = 1;
    s.m_nRadioButtonImageEqual = 7;
    s.m_nImageEqualTolerance = 33;
    s.m_bInsideImageFrame = 1;
    CBatchDialogValues v = BatchValuesFromSettings(s);
    EXPECT_EQ(v.nTargetMode, 1);
    EXPECT_EQ(v.strTargetFolder, "C:\\work");
    EXPECT_EQ(v.nKindIndex, 2);
    EXPECT_EQ(v.strTargetFileFolder, "C:\\files");
    EXPECT_EQ(v.strSaveFolder, "C:\\out");
    EXPECT_EQ(v.nFormat, 1);
    EXPECT_EQ(v.strSuffix, "*_*");
    EXPECT_TRUE(v.conditions.bConditions);
    EXPECT_FALSE(v.conditions.bColorEqual);
    EXPECT_TRUE(v.conditions.bSizeEqual);
    EXPECT_TRUE(v.conditions.bImageEqual);
    EXPECT_EQ(v.conditions.nImageRegion, 7);  // kept as stored; the run reads it as the ring
    EXPECT_EQ(v.conditions.nTolerance, 33);
    EXPECT_TRUE(v.bExcludeMargins);

    v.strTargetFolder = "C:\\elsewhere";
    v.nKindIndex = -1;  // no entry chosen
    v.nFormat = -1;     // no format chosen
    v.nTargetMode = 0;
    v.conditions.bConditions = false;
    v.conditions.nImageRegion = 0;
    v.conditions.nTolerance = 12;
    BatchValuesToSettings(v, s);
    EXPECT_STREQ(s.m_szCurrentDirectory, "C:\\work");
    EXPECT_EQ(s.m_nLoadFilterIndex, 0);
    EXPECT_EQ(s.m_nSaveFilterIndex, 0);
    EXPECT_EQ(s.m_nTargetMode, 0);
    EXPECT_EQ(s.m_bBatchOption, 0);
    EXPECT_EQ(s.m_nRadioButtonImageEqual, 0);
    EXPECT_EQ(s.m_nImageEqualTolerance, 12);
    EXPECT_EQ(s.m_strSaveFilenamePlus, "*_*");
}

TEST(BatchDialogValues, KindsAreTheFiltersDescriptionsInOrder) {
    EXPECT_EQ(
        BatchKindNames("すべての画像ファイル|*.bmp;*.png|(*.bmp) BMP|*.bmp|JPEG|*.jpg|(*.*) すべてのファイル|*.*||"),
        (std::vector<std::string>{"すべての画像ファイル", "(*.bmp) BMP", "JPEG", "(*.*) すべてのファイル"}));
    EXPECT_TRUE(BatchKindNames("").empty());
    EXPECT_TRUE(BatchKindNames("|").empty());
}

TEST(BatchDialogValues, EachConditionNeedsTheOnesBeforeIt) {
    for (int n = 0; n < 16; ++n) {
        const bool bOn = n & 1, bColor = n & 2, bSize = n & 4, bImage = n & 8;
        CBatchConditions cond;
        cond.bConditions = bOn;
        cond.bColorEqual = bColor;
        cond.bSizeEqual = bSize;
        cond.bImageEqual = bImage;
        const CConditionChain c = ConditionChain(cond);
        EXPECT_EQ(c.bColorAndSize, bOn) << n;
        EXPECT_EQ(c.bImage, bOn && bColor && bSize) << n;
        EXPECT_EQ(c.bRegion, bOn && bColor && bSize && bImage) << n;
    }
}

TEST(BatchDialogValues, TheFileListKnowsAPathInAnyLetterCaseOfAToZOnly) {
    const std::vector<std::string> entries = {"C:\\Pics\\a.BMP", "C:\\pics\\\xC3\xA9.bmp"};
    EXPECT_TRUE(BatchListHasPath(entries, "c:\\PICS\\A.bmp"));
    EXPECT_FALSE(BatchListHasPath(entries, "C:\\pics\\\xC3\x89.bmp"));  // only A to Z fold
    EXPECT_FALSE(BatchListHasPath(entries, "C:\\Pics\\a.BMP "));
    EXPECT_FALSE(BatchListHasPath({}, "C:\\a.bmp"));
}

// The line beside the margin check box names the corner and the tolerance the
// run's margin search takes: a corner index outside 0 to 3 is searched from the
// top-left, and a tolerance outside its range at its nearer end.
TEST(BatchDialogValues, MarginRuleLineNamesWhatTheMarginSearchTakes) {
    const struct {
        int32_t nCorner, nTolerance;
        const char* pszText;
    } cases[] = {
        {0, 20, "左上点・許容差 20"},   {1, 0, "右上点・許容差 0"},    {2, 255, "左下点・許容差 255"},
        {3, 12, "右下点・許容差 12"},   {-1, 20, "左上点・許容差 20"}, {4, 7, "左上点・許容差 7"},
        {0, 300, "左上点・許容差 255"}, {3, -5, "右下点・許容差 0"},
    };
    const CRect rc(10, 20, 30, 50);
    const char* const names[] = {"左上点", "右上点", "左下点", "右下点"};
    for (const auto& c : cases) {
        EXPECT_EQ(BatchMarginRuleText(c.nCorner, c.nTolerance), c.pszText) << c.nCorner << " " << c.nTolerance;
        // The pixel of the corner the line names is the one the search takes.
        const std::string strText = c.pszText;
        for (int32_t n = 0; n < 4; ++n)
            if (strText.compare(0, std::string(names[n]).size(), names[n]) == 0)
                EXPECT_EQ(MarginCornerPixel(rc, n), MarginCornerPixel(rc, c.nCorner)) << c.nCorner;
    }
}

}  // namespace
