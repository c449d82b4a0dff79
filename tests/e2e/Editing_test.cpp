// Editing the selection as a user does it, on the real skiv.exe: a rubber band
// drawn with the mouse and adjusted with Shift and the arrow keys, then saved as
// PNG; a white border removed with the margin command and the crop saved; a
// scan's noisy paper removed with a tolerance, which is remembered; a selection
// stored, skiv restarted, and the selection recalled on a smaller picture. The written files are compared pixel by
// pixel with the rectangle expected of them. With SKIV_SHOTS naming a folder, screenshots of the frame and the two
// dialogs are written there.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Fixtures.h"

#include <dlgs.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "res/resource.h"
#include "view/FrameOutline.h"
#include "tests/unit/FrameMask.h"
#include "tests/unit/ScanFixture.h"

namespace e2e {
namespace {

uint32_t Pattern(int x, int y) {
    return (static_cast<uint32_t>((x * 7 + 20) & 0xFF) << 16) | (static_cast<uint32_t>((y * 11 + 40) & 0xFF) << 8) |
           static_cast<uint32_t>(((x + y) * 5 + 60) & 0xFF);
}

uint32_t Bordered(int x, int y) { return x < 10 || y < 10 || x >= 90 || y >= 90 ? 0xFFFFFF : Pattern(x, y); }

// The view shows the picture from its top-left with one inverted frame of the
// selection (l, t) - (r, b) inclusive. Wine hands a window's painted pixels to
// the X server some time after the paint has ended, so the screen is looked at
// until it shows them.
testing::AssertionResult ShowsOneFrame(const CSkiv& skiv, const ColorFn& color, int w, int h, int l, int t, int r,
                                       int b) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    InvertFrameIntoMask(mask, w, h, CPoint(l, t), CPoint(r, b));
    WaitPainted(skiv.Frame());
    testing::AssertionResult res = testing::AssertionFailure() << "the view was never captured";
    WaitUntil([&] {
        CCapture cap;
        res = skiv.Capture(&cap);
        if (!res) return false;
        if (cap.m_nWidth < w || cap.m_nHeight < h) {
            res = testing::AssertionFailure() << "the view is only " << cap.m_nWidth << " x " << cap.m_nHeight;
            return false;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t want = color(x, y);
                if (mask[static_cast<size_t>(y) * w + x]) want ^= 0xFFFFFF;
                if (cap.At(x, y) != want) {
                    char szSeen[40];
                    std::snprintf(szSeen, sizeof szSeen, "%06X where %06X belongs", static_cast<unsigned>(cap.At(x, y)),
                                  static_cast<unsigned>(want));
                    res = testing::AssertionFailure() << "the view differs at " << x << "," << y << ": " << szSeen;
                    return false;
                }
            }
        res = testing::AssertionSuccess();
        return true;
    });
    return res;
}

TEST_F(SkivTest, RubberBandAdjustedByKeysIsSavedAsPng) {
    ASSERT_TRUE(Temp().Write("pic.bmp", MakeBmp24(200, 150, Pattern)));
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 2));
    ASSERT_TRUE(m_skiv.Start("pic.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("pic.bmp (200 x 150, 24ビットカラー) - skiv"));

    ASSERT_TRUE(m_skiv.MouseMove(POINT{33, 44}));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 33 x 44"));
    ASSERT_TRUE(m_skiv.Drag(POINT{20, 30}, POINT{79, 69}));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 60 x 40 : (20, 30) - (79, 69)"));
    EXPECT_TRUE(ShowsOneFrame(m_skiv, Pattern, 200, 150, 20, 30, 79, 69));
    Screenshot("selection_frame", m_skiv.Frame());

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_skiv.PressKey(VK_RIGHT, kShift));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_skiv.PressKey(VK_DOWN, kShift));
    ASSERT_TRUE(m_skiv.PressKey(VK_RIGHT));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 63 x 42 : (21, 30) - (83, 71)"));
    EXPECT_TRUE(ShowsOneFrame(m_skiv, Pattern, 200, 150, 21, 30, 83, 71));

    // The range dialog shows the same rectangle; Cancel leaves it.
    ASSERT_TRUE(m_skiv.Command(ID_EDIT_SELECT_RANGE));
    CDialogWindow range;
    ASSERT_TRUE(m_skiv.WaitForDialog(&range, "選択範囲の指定"));
    WaitPainted(range.Handle());
    EXPECT_EQ(range.ItemText(IDC_RANGE_LEFT), "21");
    EXPECT_EQ(range.ItemText(IDC_RANGE_TOP), "30");
    EXPECT_EQ(range.ItemText(IDC_RANGE_RIGHT), "83");
    EXPECT_EQ(range.ItemText(IDC_RANGE_BOTTOM), "71");
    EXPECT_EQ(range.ItemText(IDC_RANGE_WIDTH), "63");
    EXPECT_EQ(range.ItemText(IDC_RANGE_HEIGHT), "42");
    EXPECT_EQ(range.ItemCheck(IDC_RANGE_MODE_COORDINATES), BST_CHECKED);
    EXPECT_FALSE(range.IsItemEnabled(IDC_RANGE_WIDTH));
    EXPECT_EQ(range.DefaultButton(), IDOK);
    Screenshot("range_dialog", range.Handle());
    ASSERT_TRUE(range.Press(IDCANCEL));
    ASSERT_TRUE(range.WaitForClose());

    ASSERT_TRUE(SaveAs(m_skiv, Temp().File("crop.png")));
    ASSERT_TRUE(WaitForFile(Temp().File("crop.png")));
    EXPECT_TRUE(HoldsRect(Temp().File("crop.png"), Pattern, 21, 30, 63, 42));
    {
        CDib dib;
        ASSERT_EQ(dib.Load(Temp().File("crop.png").c_str()), 0);
        EXPECT_EQ(dib.DecodedFormat(), 12);  // written as PNG
    }
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(SkivTest, MarginRemovalTakesOffAWhiteBorder) {
    ASSERT_TRUE(Temp().Write("framed.bmp", MakeBmp24(100, 100, Bordered)));
    ASSERT_TRUE(m_skiv.Start("framed.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("framed.bmp (100 x 100, 24ビットカラー) - skiv"));
    ASSERT_TRUE(m_skiv.Command(ID_EDIT_REMOVE_MARGINS));
    CDialogWindow dialog;
    ASSERT_TRUE(m_skiv.WaitForDialog(&dialog, "余白を除外"));
    WaitPainted(dialog.Handle());
    EXPECT_EQ(dialog.ItemCheck(IDC_MARGIN_TOP_LEFT), BST_CHECKED);
    EXPECT_EQ(dialog.ItemText(IDC_MARGIN_BOTTOM_RIGHT), "右下点のピクセル");
    EXPECT_EQ(dialog.ItemText(IDC_MARGIN_TOLERANCE), "0");
    Screenshot("margin_dialog", dialog.Handle());
    ASSERT_TRUE(dialog.Press(IDC_MARGIN_BOTTOM_RIGHT));  // the bottom-right pixel is white as well
    ASSERT_TRUE(dialog.Press(IDOK));
    ASSERT_TRUE(dialog.WaitForClose());
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 80 x 80 : (10, 10) - (89, 89)"));
    EXPECT_TRUE(ShowsOneFrame(m_skiv, Bordered, 100, 100, 10, 10, 89, 89));

    // Inside the photo no edge is uniform: the selection stays as it is.
    ASSERT_TRUE(m_skiv.Command(ID_EDIT_REMOVE_MARGINS));
    ASSERT_TRUE(m_skiv.WaitForDialog(&dialog, "余白を除外"));
    EXPECT_EQ(dialog.ItemCheck(IDC_MARGIN_BOTTOM_RIGHT), BST_CHECKED);
    ASSERT_TRUE(dialog.Press(IDOK));
    ASSERT_TRUE(dialog.WaitForClose());

    ASSERT_TRUE(SaveAs(m_skiv, Temp().File("inner.bmp")));
    ASSERT_TRUE(WaitForFile(Temp().File("inner.bmp")));
    EXPECT_TRUE(HoldsRect(Temp().File("inner.bmp"), Bordered, 10, 10, 80, 80));
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
    DWORD dwCorner = 99;
    ASSERT_TRUE(GetSetting("ColorPoint", &dwCorner));
    EXPECT_EQ(dwCorner, 3u);
}

TEST_F(SkivTest, AToleranceTakesOffAScansNoisyPaperAndIsRememberedAtExit) {
    const skivtest::CScanPage page;
    CDib scan;
    skivtest::MakeScan(scan, page);
    ASSERT_EQ(scan.SaveBmp(Temp().File("scan.bmp").c_str(), 0, 0, page.nWidth, page.nHeight), 0);
    ASSERT_TRUE(m_skiv.Start("scan.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("scan.bmp (176 x 248, 24ビットカラー) - skiv"));
    ASSERT_TRUE(m_skiv.Command(ID_EDIT_REMOVE_MARGINS));
    CDialogWindow dialog;
    ASSERT_TRUE(m_skiv.WaitForDialog(&dialog, "余白を除外"));
    ASSERT_TRUE(dialog.SetItemText(IDC_MARGIN_TOLERANCE, "12"));
    ASSERT_TRUE(dialog.Press(IDOK));
    ASSERT_TRUE(dialog.WaitForClose());
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 96 x 168 : (40, 40) - (135, 207)"));
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
    DWORD dwTolerance = 0;
    ASSERT_TRUE(GetSetting("ColorPointTolerance", &dwTolerance));
    EXPECT_EQ(dwTolerance, 12u);

    // The next start opens the dialog with it.
    ASSERT_TRUE(m_skiv.Start("scan.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("scan.bmp (176 x 248, 24ビットカラー) - skiv"));
    ASSERT_TRUE(m_skiv.Command(ID_EDIT_REMOVE_MARGINS));
    ASSERT_TRUE(m_skiv.WaitForDialog(&dialog, "余白を除外"));
    EXPECT_EQ(dialog.ItemText(IDC_MARGIN_TOLERANCE), "12");
    ASSERT_TRUE(dialog.Press(IDCANCEL));
    ASSERT_TRUE(dialog.WaitForClose());
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(SkivTest, StoredSelectionSurvivesARestartAndIsClippedToASmallerPicture) {
    ASSERT_TRUE(Temp().Write("big.bmp", MakeBmp24(200, 150, Pattern)));
    ASSERT_TRUE(Temp().Write("small.bmp", MakeBmp24(100, 80, Pattern)));
    ASSERT_TRUE(m_skiv.Start("big.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("big.bmp (200 x 150, 24ビットカラー) - skiv"));
    ASSERT_TRUE(m_skiv.Drag(POINT{10, 20}, POINT{149, 119}));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 140 x 100 : (10, 20) - (149, 119)"));
    CMenuItem item = m_skiv.MenuItem(ID_STORE_SELECTION_FIRST);
    ASSERT_TRUE(item.m_bFound);
    EXPECT_EQ(item.m_strText, "新規(&N)");
    ASSERT_TRUE(m_skiv.Command(ID_STORE_SELECTION_FIRST));
    ASSERT_TRUE(WaitUntil([&] { return m_skiv.MenuItem(ID_RECALL_SELECTION_FIRST).m_bFound; }));
    EXPECT_EQ(m_skiv.MenuItem(ID_RECALL_SELECTION_FIRST).m_strText, "140 x 100 : (10, 20) - (149, 119)");
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strSlot;
    ASSERT_TRUE(GetSetting("PutSize00", &strSlot));
    EXPECT_EQ(strSlot, "140 x 100 : (10, 20) - (149, 119);10,20,150,120");
    DWORD dwCount = 0;
    ASSERT_TRUE(GetSetting("PutSizeCount", &dwCount));
    EXPECT_EQ(dwCount, 1u);

    ASSERT_TRUE(m_skiv.Start("small.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("small.bmp (100 x 80, 24ビットカラー) - skiv"));
    item = m_skiv.MenuItem(ID_RECALL_SELECTION_FIRST);
    ASSERT_TRUE(item.m_bFound);
    EXPECT_TRUE(item.m_bEnabled);
    EXPECT_EQ(item.m_strText, "140 x 100 : (10, 20) - (149, 119)");
    ASSERT_TRUE(m_skiv.Command(ID_RECALL_SELECTION_FIRST));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 90 x 60 : (10, 20) - (99, 79)"));
    EXPECT_TRUE(ShowsOneFrame(m_skiv, Pattern, 100, 80, 10, 20, 99, 79));
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
}

}  // namespace
}  // namespace e2e
