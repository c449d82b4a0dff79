// The program's own import plug-ins in the real skiv.exe, found beside it: rows
// of the conformance table (tests/data/plugin_golden.csv) opened as a user opens
// them, captioned with their size and depth, and a rectangle of each saved as
// PNG holding the pixels of that rectangle of the table's picture. The driver
// reads the pictures through the same plug-ins, checked against the table first.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Fixtures.h"

#include <string>
#include <vector>

#include "formats/Dib.h"
#include "tests/unit/CoreTempDir.h"
#include "tests/unit/GoldenTable.h"
#include "tests/unit/OwnPlugins.h"
#include "tests/unit/PixelHash.h"

namespace e2e {
namespace {

std::string Caption(const std::string& strName, const skivtest::GoldenRow& row) {
    const std::string strDepth =
        row.nBits < 24 ? std::to_string(1u << row.nBits) + "色" : std::to_string(row.nBits) + "ビットカラー";
    return strName + " (" + std::to_string(row.w) + " x " + std::to_string(row.h) + ", " + strDepth + ") - skiv";
}

TEST_F(SkivTest, OwnPluginsOpenTheTablesPicturesAndTheirCropsHoldThem) {
    skivtest::CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    std::vector<skivtest::GoldenRow> rows;
    for (const skivtest::GoldenRow& r : skivtest::ReadGolden("plugin_golden.csv")) {
        for (const char* pszName : {"orientation-6.jpg", "cmyk-ycck.jpg", "local-table.gif", "fax-g4.tif",
                                    "tiles-jpeg.tif", "lossless-alpha.webp"}) {
            if (r.strFile == std::string("tests/data/plugins/") + pszName) rows.push_back(r);
        }
    }
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 2));  // PNG
    for (const skivtest::GoldenRow& row : rows) {
        const std::string strName = row.strFile.substr(row.strFile.rfind('/') + 1);
        SCOPED_TRACE(strName);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(skivtest::ReadWholeFile(skivtest::GoldenFilePath(row.strFile), bytes));
        ASSERT_TRUE(Temp().Write(strName, bytes));
        CDib source;
        ASSERT_EQ(source.Load(Temp().File(strName).c_str()), 0);
        ASSERT_EQ(skivtest::HashPixels(source), row.nHash);

        ASSERT_TRUE(m_skiv.Start(strName, Temp().Path()));
        ASSERT_TRUE(m_skiv.WaitForCaption(Caption(strName, row)));
        const int l = 3, t = 5, r = 20, b = 33;  // inclusive, inside every picture here
        ASSERT_TRUE(SelectRangeByDialog(m_skiv, l, t, r, b));
        const std::string strCrop = Temp().File(strName + ".png");
        ASSERT_TRUE(SaveAs(m_skiv, strCrop));
        ASSERT_TRUE(WaitForFile(strCrop));
        ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));

        CDib crop;
        ASSERT_EQ(crop.Load(strCrop.c_str()), 0);
        ASSERT_EQ(crop.Width(), r - l + 1);
        ASSERT_EQ(crop.Height(), b - t + 1);
        int nDiffering = 0;
        for (int y = 0; y < crop.Height(); y++) {
            for (int x = 0; x < crop.Width(); x++) {
                const DibRgbQuad a = crop.GetPixelQuad(x, y), e = source.GetPixelQuad(l + x, t + y);
                if (a.rgbRed != e.rgbRed || a.rgbGreen != e.rgbGreen || a.rgbBlue != e.rgbBlue) nDiffering++;
            }
        }
        EXPECT_EQ(nDiffering, 0);
    }
}

}  // namespace
}  // namespace e2e
