// The README's pictures of skiv, taken from the real program: the main window
// with a picture and a selection, the batch dialog filled in for the picture's
// folder, and the log window after the run. Disabled in the test runs;
// scripts/screenshots.sh runs it with SKIV_SHOTS naming the folder for them.
// The folders are fixed (C:\写真, C:\切り抜き), so the pictures show the same
// paths each time they are made; they are removed and made again, which is only
// done in a Wine prefix: on Windows they could be a user's own.
#include "tests/e2e/Fixtures.h"

#include <windows.h>

#include <cmath>
#include <string>

#include "res/resource.h"

namespace e2e {
namespace {

const char kPictures[] = "C:\\写真";
const char kCrops[] = "C:\\切り抜き";
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kPictureCount = 5;

uint32_t Rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A landscape with a house; the sun stands a little further left in each picture.
ColorFn Landscape(int nIndex) {
    return [nIndex](int x, int y) {
        const double sunX = 320 - 45 * nIndex, sunY = 62;
        const double hill = 168 + 22 * std::sin(x / 41.0);
        const double ground = 205 + 8 * std::sin(x / 29.0 + 1);
        if (x >= 118 && x < 192 && y >= 168 && y < 218) {  // the house
            if (x >= 146 && x < 164 && y >= 188) return Rgb(110, 70, 40);
            if (((x >= 126 && x < 140) || (x >= 170 && x < 184)) && y >= 178 && y < 192) return Rgb(120, 180, 220);
            return Rgb(236, 226, 204);
        }
        if (y < 168 && y >= 128 && std::abs(x - 155) <= (y - 128) * 1.1) return Rgb(180, 64, 52);  // its roof
        if (y >= ground) return Rgb(72, 132, 68);
        if (y >= hill) return Rgb(112, 154, 118);
        if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) < 26 * 26) return Rgb(255, 214, 92);
        const int t = y * 255 / 170;
        return Rgb(86 + t * 110 / 255, 146 + t * 80 / 255, 226 + t * 24 / 255);
    };
}

testing::AssertionResult WritePicture(int nIndex, std::string* pstrPath) {
    char szName[32];
    wsprintfA(szName, "IMG_%04d.png", nIndex + 1);
    *pstrPath = std::string(kPictures) + "\\" + szName;
    return WritePng24(*pstrPath, kWidth, kHeight, Landscape(nIndex));
}

class ReadmeShots : public SkivTest {
protected:
    void SetUp() override {
        SkivTest::SetUp();
        ASSERT_TRUE(UnderWine()) << "the README shots remove " << kPictures << " and " << kCrops
                                 << " with everything in them: they are taken only in a Wine prefix";
        m_bFolders = true;
        RemoveFolder(kPictures);
        RemoveFolder(kCrops);
        ASSERT_TRUE(CreateDirectoryA(kPictures, nullptr));
        ASSERT_TRUE(CreateDirectoryA(kCrops, nullptr));
    }
    void TearDown() override {
        SkivTest::TearDown();
        if (!m_bFolders) return;
        RemoveFolder(kPictures);
        RemoveFolder(kCrops);
    }

private:
    bool m_bFolders = false;
};

TEST_F(ReadmeShots, DISABLED_MainWindowBatchDialogAndLog) {
    std::string strFirst, strPath;
    for (int i = 0; i < kPictureCount; ++i) {
        ASSERT_TRUE(WritePicture(i, &strPath));
        if (i == 0) strFirst = strPath;
    }
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", kCrops));
    ASSERT_TRUE(m_skiv.Start("\"" + strFirst + "\"", kPictures));
    ASSERT_TRUE(m_skiv.WaitForCaption("IMG_0001.png (400 x 300, 24ビットカラー) - skiv"));
    ASSERT_TRUE(m_skiv.Drag(POINT{100, 118}, POINT{219, 227}));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 120 x 110 : (100, 118) - (219, 227)"));
    WaitPainted(m_skiv.Frame());
    Screenshot("main", m_skiv.Frame());

    ASSERT_TRUE(m_skiv.Command(ID_FILE_BATCH));
    CDialogWindow batch;
    ASSERT_TRUE(m_skiv.WaitForDialog(&batch, "バッチ処理"));
    ASSERT_TRUE(batch.Press(IDC_BATCH_FORMAT_PNG));
    ASSERT_TRUE(WaitUntil([&] { return batch.ItemCheck(IDC_BATCH_FORMAT_PNG) == BST_CHECKED; }));
    ASSERT_TRUE(batch.SetItemText(IDC_BATCH_SUFFIX, "_s"));
    EXPECT_EQ(batch.ItemText(IDC_BATCH_TARGET_FOLDER), kPictures);
    EXPECT_EQ(batch.ItemText(IDC_BATCH_SAVE_FOLDER), kCrops);
    WaitPainted(batch.Handle());
    Screenshot("batch", batch.Handle());

    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow log;
    ASSERT_TRUE(m_skiv.WaitForDialog(&log, "バッチ処理 - 実行(5/5)", 60000));
    ASSERT_TRUE(WaitUntil([&] { return log.IsItemEnabled(IDCANCEL); }, 60000));
    EXPECT_NE(log.ItemText(IDC_BATCH_LOG).find(" 5個のファイルをセーブしました"), std::string::npos)
        << log.ItemText(IDC_BATCH_LOG);
    WaitPainted(log.Handle());
    Screenshot("log", log.Handle());

    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    ASSERT_TRUE(m_skiv.WaitForDialog(&batch, "バッチ処理"));
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(batch.WaitForClose());
    EXPECT_TRUE(m_skiv.CloseAndExpectExit(0));
}

}  // namespace
}  // namespace e2e
