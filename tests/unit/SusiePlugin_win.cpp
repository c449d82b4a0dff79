// The plug-in host with real plug-in DLLs (tests/plugins): the registry value
// names a temporary folder holding the wanted ones, and pictures are loaded
// through them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "InProcessShell.h"
#include "OwnPlugins.h"
#include "folder/OpenFilter.h"
#include "formats/Dib.h"
#include "formats/SusiePlugin.h"

namespace {

// Creates or truncates the file and writes strData by its length, so embedded zeros survive. A
// failing ASSERT returns from this function only; the caller carries on with the failure recorded.
void WriteBytes(const std::string& strPath, const std::string& strData) {
    HANDLE h = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << strPath;
    DWORD written = 0;
    WriteFile(h, strData.data(), static_cast<DWORD>(strData.size()), &written, nullptr);
    CloseHandle(h);
    // Checked after CloseHandle, because a failing ASSERT returns at once and would leave the file
    // open.
    ASSERT_EQ(written, strData.size());
}

// Saves the plug-in folder value of the current user, points it at a fresh
// temporary folder, and puts everything back afterwards.
class SusiePluginDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_strFolder = m_dir.Root();
        SetFolderValue(m_strFolder);
    }

    void TearDown() override { UnloadAllPlugins(); }

    void SetFolderValue(const std::string& strValue) { ASSERT_TRUE(m_value.Set(strValue)); }
    void SetRawValue(DWORD dwType, const std::string& strBytes) { ASSERT_TRUE(m_value.SetRaw(dwType, strBytes)); }
    void DeleteFolderValue() { m_value.Delete(); }

    // Copies the built plug-in `variant`.spi into the folder as strName.
    void Install(const char* pszVariant, const std::string& strName) {
        std::string strFrom = skivtest::TestPluginFolder() + "\\" + pszVariant + ".spi";
        // FALSE lets the copy replace a file of the same name, which fails while that file is
        // loaded as a DLL.
        ASSERT_TRUE(CopyFileA(strFrom.c_str(), (m_strFolder + "\\" + strName).c_str(), FALSE)) << strFrom;
    }

    // Writes into the plug-in folder itself and returns the full path. It also serves to plant a
    // *.spi file that is no library.
    std::string Picture(const std::string& strName, const std::string& strData) {
        std::string strPath = m_strFolder + "\\" + strName;
        WriteBytes(strPath, strData);
        return strPath;
    }

    // Keeps the order of g_apPlugins, so one comparison covers count, order and identity. A
    // plug-in without types contributes an empty string.
    std::vector<std::string> Descriptions() {
        std::vector<std::string> v;
        for (int i = 0; i < g_nPlugins; i++) v.push_back(g_apPlugins[i]->GetTypeDescription(0));
        return v;
    }

    skivtest::CBatchDir m_dir;  // removed with everything in it after the test
    std::string m_strFolder;
    skivtest::CPluginFolderValue m_value;  // put back after the test
};

// A 3 x 2 grey picture with a comment, and a 2 x 2 colour picture without one.
const std::string kPgm = std::string("P5\n# 表示テスト\n3 2\n255\n") + std::string("\x00\x80\xFF\x10\x20\x30", 6);
// The pixels contain zeros, so the length 2 x 2 x 3 = 12 is given explicitly; without it the
// string would end at the first zero. The top row is red and green, the bottom row blue and (1, 2,
// 3).
const std::string kPpm =
    std::string("P6 2 2 255 ") + std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x01\x02\x03", 12);

TEST_F(SusiePluginDll, OrdersByDescriptionNotByFolder) {
    Install("pcx", "a.spi");
    Install("jpeg", "b.spi");
    Install("gif", "c.spi");
    ASSERT_EQ(LoadAllPlugins(), 3);
    // By file name the order would be PCX, JPEG, GIF.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"GIF file", "JPEG file", "PCX file"}));
    CSusiePlugin* pJpeg = g_apPlugins[1];
    EXPECT_EQ(pJpeg->m_strApiVersion, "00IN");
    EXPECT_EQ(pJpeg->m_strAbout, "skiv test plug-in");
    // With two types the indexes 0 and 1 are valid; index 2 below gives an empty string.
    EXPECT_EQ(pJpeg->m_nTypeCount, 2);
    EXPECT_EQ(pJpeg->GetTypePattern(0), "*.jpg;*.jpeg");
    EXPECT_EQ(pJpeg->GetTypePattern(1), "*.jfif");
    EXPECT_EQ(pJpeg->GetTypeDescription(1), "JFIF file");
    EXPECT_EQ(pJpeg->GetTypePattern(2), "");
    EXPECT_EQ(g_apPlugins[0]->GetTypePattern(0), "*.pgm;*.ppm");
    EXPECT_NE(pJpeg->m_pfnGetPreview, nullptr);
}

TEST_F(SusiePluginDll, RefusesWhatIsNoUsableImportPlugin) {
    Install("png", "0png.spi");  // first in the listing
    Install("archive", "archive.spi");
    Install("noget", "noget.spi");
    Install("longver", "longver.spi");
    Install("notypes", "notypes.spi");
    Install("types40", "types40.spi");
    Install("pnm", "pnm.spi");
    Picture("text.spi", "this is no library");
    Install("pnm", "pnm.dll");  // not matched by *.spi
    ASSERT_EQ(LoadAllPlugins(), 4);
    // Of the eight *.spi files, 0png, archive, noget and the text file drop out. A plug-in without
    // types still counts, and its empty description sorts first; equal descriptions are both kept.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"", "PNM file", "PNM file", "Type 00"}));
    EXPECT_EQ(g_apPlugins[0]->m_nTypeCount, 0);
    // The count stops at 32, so 31 is the last valid index and 32 already reads as out of range.
    EXPECT_EQ(g_apPlugins[3]->m_nTypeCount, 32);
    EXPECT_EQ(g_apPlugins[3]->GetTypePattern(31), "*.t31");
    EXPECT_EQ(g_apPlugins[3]->GetTypePattern(32), "");
    for (int i = 0; i < g_nPlugins; i++) EXPECT_EQ(g_apPlugins[i]->m_strApiVersion, "00IN");
    // The refused libraries are unloaded again: their files can be removed.
    EXPECT_TRUE(DeleteFileA((m_strFolder + "\\0png.spi").c_str()));
    EXPECT_TRUE(DeleteFileA((m_strFolder + "\\archive.spi").c_str()));
    EXPECT_TRUE(DeleteFileA((m_strFolder + "\\noget.spi").c_str()));
}

TEST_F(SusiePluginDll, LoadingTwiceGivesTheSameSet) {
    Install("pnm", "pnm.spi");
    Install("gif", "gif.spi");
    ASSERT_EQ(LoadAllPlugins(), 2);
    // A second load replaces the first set; adding to it would give 4.
    EXPECT_EQ(LoadAllPlugins(), 2);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"GIF file", "PNM file"}));
    UnloadAllPlugins();
    EXPECT_EQ(g_nPlugins, 0);
    // The deletion works only once the DLL has left the process, so this shows that unloading
    // frees the library and does not merely reset the count.
    EXPECT_TRUE(DeleteFileA((m_strFolder + "\\pnm.spi").c_str()));
}

TEST_F(SusiePluginDll, KeepsAtMostSixtyFour) {
    // The names run from p100.spi to p169.spi: 70 separate files, six more than are kept.
    for (int i = 0; i < 70; i++) Install("pnm", "p" + std::to_string(100 + i) + ".spi");
    EXPECT_EQ(LoadAllPlugins(), 64);
}

TEST_F(SusiePluginDll, NoFolderValueOrAnOverlongOne) {
    Install("pnm", "pnm.spi");
    // The folder does hold a plug-in, so a count of 0 below comes from the value and not from an
    // empty folder.
    DeleteFolderValue();
    EXPECT_EQ(ReadPluginFolder(), "");
    EXPECT_EQ(LoadAllPlugins(), 0);
    // A value larger than the 260-byte buffer cannot be read at all.
    SetFolderValue(std::string(300, 'a'));
    EXPECT_EQ(ReadPluginFolder(), "");
    EXPECT_EQ(LoadAllPlugins(), 0);
    // With its zero this is exactly 260 bytes, the longest terminated value that fits; the 300
    // characters above needed 301.
    SetFolderValue(std::string(259, 'a'));
    EXPECT_EQ(ReadPluginFolder(), std::string(259, 'a'));
    // One that fills the buffer without a terminating zero ends at the buffer's end.
    SetRawValue(REG_BINARY, std::string(260, 'b'));
    EXPECT_EQ(ReadPluginFolder(), std::string(260, 'b'));
    EXPECT_EQ(LoadAllPlugins(), 0);
    SetFolderValue(m_strFolder);
    EXPECT_EQ(ReadPluginFolder(), m_strFolder);
    EXPECT_EQ(LoadAllPlugins(), 1);
}

TEST_F(SusiePluginDll, DecodesGreyPictureWithItsComment) {
    Install("pnm", "pnm.spi");
    ASSERT_EQ(LoadAllPlugins(), 1);
    std::string strPath = Picture("grey.pgm", kPgm);
    CDib dib;
    ASSERT_EQ(dib.Load(strPath.c_str()), 0);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.BitCount(), 8u);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of one byte each take 4.
    EXPECT_EQ(dib.m_nStride, 4);
    EXPECT_EQ(dib.SourceFormat(), 0);
    EXPECT_EQ(dib.DecodedFormat(), 0);
    // A picture decoded by a plug-in holds both memory handles; after a failed load they are
    // expected to be null.
    EXPECT_NE(dib.m_hInfoMem, nullptr);
    EXPECT_NE(dib.m_hBitsMem, nullptr);
    // File header, info header and 256 colours of 4 bytes: 14 + 40 + 1024 = 1078.
    EXPECT_EQ(dib.m_fileHeader.bfOffBits, 1078u);
    // Rows bottom-up: the file's first row is the block's last.
    const uint8_t* pTop = dib.m_pBits + 4;
    EXPECT_EQ(pTop[0], 0x00);
    EXPECT_EQ(pTop[1], 0x80);
    EXPECT_EQ(pTop[2], 0xFF);
    EXPECT_EQ(dib.m_pBits[0], 0x10);
    EXPECT_EQ(dib.m_pBits[2], 0x30);
    // The pixel bytes are indexes, so entry 0x80 has to be the grey 0x80 for the picture to keep
    // its shades.
    EXPECT_EQ(dib.ColorTable()[0x80].rgbGreen, 0x80);
    ASSERT_EQ(dib.m_nTextCount, 1);
    EXPECT_STREQ(dib.m_pTexts[0].m_pszKey.get(), "Comment");
    EXPECT_STREQ(dib.m_pTexts[0].m_pszText.get(), "表示テスト");
    EXPECT_EQ(dib.m_pTexts[0].m_nTextLength, std::strlen("表示テスト"));
    EXPECT_EQ(dib.m_pTexts[0].m_nCompression, -1);
}

TEST_F(SusiePluginDll, DecodesColourPictureAlsoBehindMacBinary) {
    Install("pnm", "pnm.spi");
    ASSERT_EQ(LoadAllPlugins(), 1);
    // The second file has 128 bytes in front of the same picture and must give the same results,
    // so the loop runs identical checks on both.
    const std::string paths[] = {Picture("colour.ppm", kPpm), Picture("mac.ppm", std::string(128, 'M') + kPpm)};
    for (const std::string& strPath : paths) {
        CDib dib;
        ASSERT_EQ(dib.Load(strPath.c_str()), 0) << strPath;
        EXPECT_EQ(dib.BitCount(), 24u);
        EXPECT_EQ(dib.Width(), 2);
        // 2 pixels of 3 bytes make 6, padded to 8.
        EXPECT_EQ(dib.m_nStride, 8);
        // 24-bit pixels need no colour table, which leaves 14 + 40 = 54.
        EXPECT_EQ(dib.m_fileHeader.bfOffBits, 54u);
        EXPECT_EQ(dib.SourceFormat(), 0);
        EXPECT_EQ(dib.m_nTextCount, 0);
        const uint8_t* pTop = dib.m_pBits + 8;  // red, green (BGR order)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pTop), 6), std::string("\x00\x00\xFF\x00\xFF\x00", 6));
        // The bottom row: blue is FF 00 00 in this order, and (1, 2, 3) becomes 03 02 01. The two
        // padding bytes are left out of the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib.m_pBits), 6),
                  std::string("\xFF\x00\x00\x03\x02\x01", 6));
    }
}

TEST_F(SusiePluginDll, RefusesPicturesThatMissTheRequiredValues) {
    Install("pnm", "pnm.spi");
    ASSERT_EQ(LoadAllPlugins(), 1);
    std::string strPath = Picture("grey.pgm", kPgm);
    // Here -1 leaves a property unchecked. The picture has 8 bits and is 3 x 2, so the first case
    // passes, a wrong depth gives 8, and a wrong width or height gives 9.
    struct Case {
        int32_t nBits, nWidth, nHeight, nExpected;
    } cases[] = {{8, 3, 2, 0}, {24, -1, -1, 8}, {-1, 4, -1, 9}, {-1, -1, 3, 9}, {8, 3, 1, 9}};
    for (const Case& c : cases) {
        CDib dib;
        EXPECT_EQ(dib.Load(strPath.c_str(), c.nBits, c.nWidth, c.nHeight), c.nExpected);
        // A refused picture leaves the object empty, not partly filled.
        EXPECT_EQ(dib.IsEmpty(), c.nExpected != 0);
        if (c.nExpected) EXPECT_EQ(dib.m_hInfoMem, nullptr);
    }
}

TEST_F(SusiePluginDll, ReportsDecodingFailuresAndBadPictures) {
    // Plug-in and data vary together, because the same bytes can end differently: kPgm gives 22
    // with fail2 and 4 with short.
    struct Case {
        const char* pszVariant;
        std::string strData;
        int32_t nExpected;
    } cases[] = {
        {"fail2", kPgm, 22},
        {"bpp32", kPpm, 4},
        {"short", kPgm, 4},
        {"pnm", "P5 3 2 255 \x01", 23},  // pixel data cut short: the plug-in's "broken data"
        {"pnm", "P5 3 2 65535 \x01\x02\x03\x04\x05\x06", 23},
        {"pnm", "JFIF no picture we know", 4},
    };
    for (const Case& c : cases) {
        // Starts from an empty set, so that the count of 1 below is this case's plug-in alone.
        UnloadAllPlugins();
        std::string strName = std::string(c.pszVariant) + ".spi";
        Install(c.pszVariant, strName);
        ASSERT_EQ(LoadAllPlugins(), 1) << c.pszVariant;
        std::string strPath = Picture("picture.bin", c.strData);
        CDib dib;
        EXPECT_EQ(dib.Load(strPath.c_str()), c.nExpected) << c.pszVariant << " " << c.strData;
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.m_hInfoMem, nullptr);
        EXPECT_EQ(dib.m_hBitsMem, nullptr);
        // Unloading comes before the deletion, since the file is locked while loaded. A file left
        // behind would make the next case load two plug-ins.
        UnloadAllPlugins();
        DeleteFileA((m_strFolder + "\\" + strName).c_str());
    }
}

TEST_F(SusiePluginDll, NoPluginMeansUnsupported) {
    ASSERT_EQ(LoadAllPlugins(), 0);
    std::string strPath = Picture("grey.pgm", kPgm);
    CDib dib;
    // The same code as for data that a loaded plug-in does not recognise.
    EXPECT_EQ(dib.Load(strPath.c_str()), 4);
}

// The program's own plug-ins come after the user's: a user's plug-in that reads
// JPEG files keeps reading them, though ours would read them as well.
TEST_F(SusiePluginDll, AUsersPluginForAFormatWinsOverTheProgramsOwn) {
    Install("claimjpeg", "userjpeg.spi");
    const std::string strJpeg = skivtest::GoldenFilePath("tests/data/plugins/baseline.jpg");
    const std::string strGif = skivtest::GoldenFilePath("tests/data/plugins/interlaced.gif");
    skivtest::CFolderPluginSource both(m_strFolder, skivtest::OwnPluginFolder());
    ASSERT_EQ(LoadAllPluginsFrom(both), 5);
    EXPECT_EQ(Descriptions(),
              (std::vector<std::string>{"JPEG file (user)", "GIF 画像", "JPEG 画像", "TIFF 画像", "WebP 画像"}));
    CDib dib;
    EXPECT_EQ(dib.Load(strJpeg.c_str()), 22);  // the user's plug-in took it and answered 2
    EXPECT_EQ(dib.Load(strGif.c_str()), 0);    // a format only ours reads
    // The Open filter lists the user's types first, as the list asks them.
    std::vector<CPluginFileType> types = PluginFileTypes(g_apPlugins, g_nPlugins);
    ASSERT_EQ(types.size(), 5u);
    EXPECT_EQ(types[0].strDescription, "JPEG file (user)");
    EXPECT_EQ(types[2].strDescription, "JPEG 画像");

    skivtest::CFolderPluginSource ownOnly("", skivtest::OwnPluginFolder());
    ASSERT_EQ(LoadAllPluginsFrom(ownOnly), 4);
    EXPECT_EQ(dib.Load(strJpeg.c_str()), 0);
}

}  // namespace

// The window program shows the wait cursor while plug-ins load, although the
// host takes USER32 only from the process (skivcrop.exe links none); the test
// program, like skiv.exe, has it loaded.
TEST(SusiePluginWaitCursor, ShowsInAProcessWithUser32AndIsPutBack) {
    ASSERT_NE(GetModuleHandleW(L"user32.dll"), nullptr);
    const HCURSOR hArrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(hArrow);
    CPluginSource& source = PlatformPluginSource();
    source.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    source.EndWaitCursor();
    EXPECT_EQ(GetCursor(), hArrow);
}
