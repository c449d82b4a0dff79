// The plug-in host's own logic with fake plug-ins: reading a plug-in's file types,
// the sorted list, its limits and refusals, and the checks of a handed-over picture.
#include "formats/SusiePlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "core/Mbcs.h"
#include "formats/PluginLoad.h"
#include "ShiftJisScope.h"

namespace {

// What a fake plug-in's GetPluginInfo reports: version, then pattern/description
// pairs.
struct FakeInfo {
    // The default is a version that the host accepts, so a test sets it only to be refused.
    std::string strVersion = "00IN";
    std::vector<std::pair<std::string, std::string>> types;
};

// The plug-in call carries no context argument, so the fake finds its data here. The object must
// outlive every ReadPluginInfo call that uses it.
const FakeInfo* g_pFakeInfo = nullptr;
// The buffer length the host stated on each call, in order. Other tests add to it as well, so a
// test that checks it has to clear it first.
std::vector<int> g_anToldSizes;

int SUSIE_API FakeGetPluginInfo(int nInfoNo, char* pBuf, int nBufLen) {
    g_anToldSizes.push_back(nBufLen);
    std::string strText;
    if (nInfoNo == 0) {
        strText = g_pFakeInfo->strVersion;
    } else if (nInfoNo == 1) {
        strText = "fake plug-in";
    } else {
        // From number 2 on, each type takes two numbers, the even one for the pattern and the odd
        // one for the description. Number 5 gives k = 1 and is odd, so it is the second type's
        // description.
        size_t k = static_cast<size_t>(nInfoNo - 2) / 2;
        // A result of 0 marks the end of the types for the host.
        if (k >= g_pFakeInfo->types.size()) return 0;
        strText = nInfoNo % 2 == 0 ? g_pFakeInfo->types[k].first : g_pFakeInfo->types[k].second;
    }
    std::snprintf(pBuf, static_cast<size_t>(nBufLen), "%s", strText.c_str());
    // The full length is returned even if snprintf had to cut the text.
    return static_cast<int>(strText.size());
}

// Fills the whole of the caller's buffer and more than it was told, without a zero.
int SUSIE_API RunawayGetPluginInfo(int nInfoNo, char* pBuf, int) {
    if (nInfoNo == 0) {
        std::memcpy(pBuf, "00IN", 5);
        return 4;
    }
    // Numbers 2 and 3 are answered and 4 is not, so the host sees exactly one type.
    if (nInfoNo > 3) return 0;
    std::memset(pBuf, 'x', 1024);
    // The returned length does not match what was written, so a host that relied on it would keep
    // one character.
    return 1;
}

// Counts destructor calls, which shows that unloaded and refused plug-ins are really freed.
int g_nDestroyed = 0;

class CFakePlugin : public CSusiePlugin {
public:
    ~CFakePlugin() override { g_nDestroyed++; }
};

// Builds a plug-in without a library by setting the function pointer directly, then reads its
// information as the host would. A refused one is deleted here and counts as destroyed; otherwise
// the caller owns the result.
CFakePlugin* MakeFake(const FakeInfo& info) {
    CFakePlugin* p = new CFakePlugin;
    g_pFakeInfo = &info;
    p->m_pfnGetPluginInfo = reinterpret_cast<void*>(&FakeGetPluginInfo);
    if (!p->ReadPluginInfo()) {
        delete p;
        return nullptr;
    }
    return p;
}

// A folder of fake plug-ins, listed in the order given.
class CFakeSource : public CPluginSource {
public:
    std::string m_strFolder = "C:\\plugins";
    std::string m_strOwnFolder;  // the program's own plug-ins: none unless a test names a folder
    std::vector<std::pair<std::string, FakeInfo>> m_ownFiles;
    std::vector<std::pair<std::string, FakeInfo>> m_files;
    std::vector<std::string> m_paths;  // CreatePlugin calls
    std::string m_strPattern;
    // Index of the next name to hand out, and so also how many names the host has asked for in
    // this listing.
    size_t m_nNext = 0;
    // Begin calls minus end calls, so 0 means that the wait cursor was put back.
    int m_nCursor = 0;
    // Goes up with each FindFirst and down with each FindClose. A FindFirst without a match counts
    // too, although it leaves nothing to close.
    int m_nListings = 0;

    std::string ReadFolder() override { return m_strFolder; }
    std::string OwnFolder() override { return m_strOwnFolder; }
    bool FindFirst(const char* pszPattern, std::string& strName) override {
        m_strPattern = pszPattern;
        m_patterns.push_back(pszPattern);
        m_nListings++;
        m_nNext = 0;
        m_pListed = m_strPattern == m_strFolder + "\\*.spi" ? &m_files : &m_ownFiles;
        return FindNext(strName);
    }
    bool FindNext(std::string& strName) override {
        if (m_nNext >= m_pListed->size()) return false;
        strName = (*m_pListed)[m_nNext++].first;
        return true;
    }
    void FindClose() override { m_nListings--; }
    CSusiePlugin* CreatePlugin(const char* pszPath) override {
        m_paths.push_back(pszPath);
        std::string strPath = pszPath;
        for (auto& file : m_files) {
            if (m_strFolder + "\\" + file.first == strPath) return MakeFake(file.second);
        }
        for (auto& file : m_ownFiles) {
            if (m_strOwnFolder + "\\" + file.first == strPath) return MakeFake(file.second);
        }
        return nullptr;
    }
    void BeginWaitCursor() override { m_nCursor++; }
    void EndWaitCursor() override { m_nCursor--; }

    void Add(const std::string& strName, const std::string& strDescription, const std::string& strPattern = "*.x") {
        FakeInfo info;
        info.types.push_back({strPattern, strDescription});
        m_files.push_back({strName, info});
    }
    void AddOwn(const std::string& strName, const std::string& strDescription) {
        FakeInfo info;
        info.types.push_back({"*.x", strDescription});
        m_ownFiles.push_back({strName, info});
    }

    std::vector<std::string> m_patterns;  // every listing's pattern, in order
    std::vector<std::pair<std::string, FakeInfo>>* m_pListed = &m_files;
};

// Reads the host's global list in its present order; a plug-in without types gives an empty
// string.
std::vector<std::string> ListedDescriptions() {
    std::vector<std::string> v;
    for (int i = 0; i < g_nPlugins; i++) v.push_back(g_apPlugins[i]->GetTypeDescription(0));
    return v;
}

class SusiePluginList : public ::testing::Test {
protected:
    void SetUp() override { g_nDestroyed = 0; }
    // The plug-in list is global, so each test has to empty it or the next one would start with
    // its plug-ins.
    void TearDown() override { UnloadAllPlugins(); }
};

TEST_F(SusiePluginList, SortsByFirstDescriptionWhateverTheListingOrder) {
    CFakeSource source;
    source.Add("a.spi", "PCX file");
    source.Add("b.spi", "JPEG file");
    source.Add("c.spi", "GIF file");
    EXPECT_EQ(LoadAllPluginsFrom(source), 3);
    EXPECT_EQ(ListedDescriptions(), (std::vector<std::string>{"GIF file", "JPEG file", "PCX file"}));
    EXPECT_EQ(source.m_strPattern, "C:\\plugins\\*.spi");
    EXPECT_EQ(source.m_paths,
              (std::vector<std::string>{"C:\\plugins\\a.spi", "C:\\plugins\\b.spi", "C:\\plugins\\c.spi"}));
    EXPECT_EQ(source.m_nListings, 0);
    EXPECT_EQ(source.m_nCursor, 0);
}

// The sort is stable: the three "X" plug-ins stay in listing order, and their patterns tell them
// apart.
TEST_F(SusiePluginList, EqualDescriptionsGoAfterAndEmptyOnesFirst) {
    CFakeSource source;
    source.Add("1.spi", "X");
    source.Add("2.spi", "A");
    source.Add("3.spi", "X", "*.three");
    FakeInfo none;  // no file types: empty description
    source.m_files.push_back({"4.spi", none});
    source.Add("5.spi", "X", "*.five");
    source.m_files.push_back({"6.spi", none});
    ASSERT_EQ(LoadAllPluginsFrom(source), 6);
    EXPECT_EQ(ListedDescriptions(), (std::vector<std::string>{"", "", "A", "X", "X", "X"}));
    EXPECT_EQ(g_apPlugins[3]->GetTypePattern(0), "*.x");
    EXPECT_EQ(g_apPlugins[4]->GetTypePattern(0), "*.three");
    EXPECT_EQ(g_apPlugins[5]->GetTypePattern(0), "*.five");
    EXPECT_EQ(g_apPlugins[0]->m_nTypeCount, 0);
}

// As a signed char 0x95 would be negative and sort before "Z". As an unsigned byte it goes last,
// and upper case comes before lower case.
TEST_F(SusiePluginList, ComparesBytesAsUnsignedValues) {
    CFakeSource source;
    source.Add("j.spi", "\x95\x5C file");  // a Shift-JIS description: lead byte above 0x7F
    source.Add("z.spi", "Z file");
    source.Add("l.spi", "a file");
    ASSERT_EQ(LoadAllPluginsFrom(source), 3);
    EXPECT_EQ(ListedDescriptions(), (std::vector<std::string>{"Z file", "a file", "\x95\x5C file"}));
}

TEST_F(SusiePluginList, RefusesPngPluginsAndUnloadableLibraries) {
    CFakeSource source;
    source.Add("png.spi", "PNG file", "*.PNG");  // first in the listing, upper case
    source.Add("jpg.spi", "JPEG file", "*.jpg");
    source.Add("png2.spi", "PNG file", "*.png");
    FakeInfo two;
    two.types = {{"*.bmp", "BMP"}, {"*.png", "PNG"}};  // PNG only as its second type: kept
    source.m_files.push_back({"two.spi", two});
    FakeInfo archive;
    archive.strVersion = "00AM";
    archive.types = {{"*.lzh", "LZH"}};
    source.m_files.push_back({"lzh.spi", archive});
    ASSERT_EQ(LoadAllPluginsFrom(source), 2);
    EXPECT_EQ(ListedDescriptions(), (std::vector<std::string>{"BMP", "JPEG file"}));
    // The archive plug-in is already deleted in MakeFake, because its version makes ReadPluginInfo
    // fail.
    EXPECT_EQ(g_nDestroyed, 3);  // both PNG plug-ins and the archive one
    // A refusal does not end the listing: all five files were tried.
    EXPECT_EQ(source.m_paths.size(), 5u);
}

TEST_F(SusiePluginList, StopsListingAtSixtyFour) {
    CFakeSource source;
    // Numbers from 100 up have three digits each, so text order equals number order and the 64th
    // entry is "File 163".
    for (int i = 0; i < 70; i++) source.Add("p" + std::to_string(100 + i) + ".spi", "File " + std::to_string(100 + i));
    EXPECT_EQ(LoadAllPluginsFrom(source), kMaxPlugins);
    EXPECT_EQ(g_nPlugins, 64);
    EXPECT_EQ(source.m_nNext, 64u);  // the rest of the folder is not looked at
    EXPECT_EQ(source.m_paths.size(), 64u);
    EXPECT_EQ(g_apPlugins[63]->GetTypeDescription(0), "File 163");
}

TEST_F(SusiePluginList, SecondLoadUnloadsTheFirstSet) {
    CFakeSource source;
    source.Add("a.spi", "A");
    source.Add("b.spi", "B");
    ASSERT_EQ(LoadAllPluginsFrom(source), 2);
    EXPECT_EQ(LoadAllPluginsFrom(source), 2);
    // The two objects of the first load are gone while the two new ones are still listed.
    EXPECT_EQ(g_nDestroyed, 2);
    UnloadAllPlugins();
    EXPECT_EQ(g_nPlugins, 0);
    EXPECT_EQ(g_nDestroyed, 4);
}

TEST_F(SusiePluginList, NoFolderOrNoMatchesGivesNone) {
    CFakeSource source;
    source.Add("a.spi", "A");
    ASSERT_EQ(LoadAllPluginsFrom(source), 1);
    source.m_strFolder.clear();
    EXPECT_EQ(LoadAllPluginsFrom(source), 0);  // also unloads the earlier set
    EXPECT_EQ(g_nDestroyed, 1);
    // The path count stays at 1: without a folder nothing is searched or created.
    EXPECT_TRUE(source.m_paths.size() == 1);

    CFakeSource empty;
    EXPECT_EQ(LoadAllPluginsFrom(empty), 0);
    EXPECT_EQ(empty.m_nCursor, 0);
    EXPECT_EQ(empty.m_nListings, 1);  // no match: nothing to end
}

TEST_F(SusiePluginList, SkipsNamesWhosePathIsTooLong) {
    CFakeSource source;
    // With the backslash, short.spi gives 243 + 1 + 9 = 253 bytes and fits. The 24-byte name gives
    // 268, over the limit of 259, and is skipped without ending the listing, so s2.spi is still
    // loaded.
    source.m_strFolder = "C:\\" + std::string(240, 'f');  // 243 bytes
    source.Add("short.spi", "A");
    source.Add(std::string(20, 'n') + ".spi", "B");
    source.Add("s2.spi", "C");
    EXPECT_EQ(LoadAllPluginsFrom(source), 2);
    EXPECT_EQ(source.m_paths.size(), 2u);
    for (const std::string& s : source.m_paths) EXPECT_LE(s.size(), 259u);
}

TEST_F(SusiePluginList, OwnPluginsComeAfterAllOfTheUsersSortedAmongThemselves) {
    CFakeSource source;
    source.m_strOwnFolder = "C:\\skiv";
    source.Add("pcx.spi", "PCX file");
    source.Add("jpeg.spi", "JPEG file");
    source.AddOwn("skiv_jpeg.spi", "JPEG 画像");
    source.AddOwn("skiv_gif.spi", "GIF 画像");
    EXPECT_EQ(LoadAllPluginsFrom(source), 4);
    EXPECT_EQ(ListedDescriptions(), (std::vector<std::string>{"JPEG file", "PCX file", "GIF 画像", "JPEG 画像"}));
    // Only the program's own are called side by side.
    for (int i = 0; i < 4; i++) EXPECT_EQ(g_apPlugins[i]->m_bOwn, i >= 2) << i;
    EXPECT_EQ(source.m_patterns, (std::vector<std::string>{"C:\\plugins\\*.spi", "C:\\skiv\\*.spi"}));
    EXPECT_EQ(source.m_nCursor, 0);
    EXPECT_EQ(source.m_nListings, 0);
}

TEST_F(SusiePluginList, OwnPluginsWithoutAUserFolderAndBeyondTheUsersSixtyFour) {
    CFakeSource none;
    none.m_strFolder.clear();
    none.m_strOwnFolder = "C:\\skiv";
    none.AddOwn("skiv_tiff.spi", "TIFF 画像");
    EXPECT_EQ(LoadAllPluginsFrom(none), 1);
    UnloadAllPlugins();

    CFakeSource full;
    full.m_strOwnFolder = "C:\\skiv";
    for (int i = 0; i < 70; i++) full.Add("p" + std::to_string(i) + ".spi", "user");
    for (int i = 0; i < 10; i++) full.AddOwn("own" + std::to_string(i) + ".spi", "own");
    EXPECT_EQ(LoadAllPluginsFrom(full), kMaxPlugins + kMaxOwnPlugins);
    EXPECT_EQ(g_apPlugins[kMaxPlugins - 1]->GetTypeDescription(0), "user");
    EXPECT_EQ(g_apPlugins[kMaxPlugins]->GetTypeDescription(0), "own");
}

// A user who points the plug-in folder at the program's own folder gets its
// plug-ins once, as the user's.
TEST_F(SusiePluginList, TheOwnFolderNamedAsTheUsersIsListedOnce) {
    for (const char* pszOwn : {"C:\\plugins", "c:\\PLUGINS\\"}) {
        CFakeSource source;
        source.m_strOwnFolder = pszOwn;
        source.Add("jpeg.spi", "JPEG file");
        EXPECT_EQ(LoadAllPluginsFrom(source), 1) << pszOwn;
        EXPECT_EQ(source.m_patterns.size(), 1u) << pszOwn;
        UnloadAllPlugins();
    }
}

TEST(SusiePluginPlatform, NativeBuildFindsNoPlugins) {
#ifndef _WIN32
    EXPECT_EQ(LoadAllPlugins(), 0);
    EXPECT_EQ(g_nPlugins, 0);
    EXPECT_EQ(ReadPluginFolder(), "");
    CSusiePlugin plugin;
    // Natively a load reports failure with 0, while unloading a plug-in that was never loaded
    // still reports success with 1.
    EXPECT_EQ(plugin.Load("/nonexistent.spi"), 0);
    EXPECT_EQ(plugin.Unload(), 1);
#endif
    EXPECT_EQ(ProgressCallback(1, 2, 0), 0);
}

struct VersionCase {
    const char* pszVersion;
    int nExpected;
};

// The comparison is exact in letter case and position. Characters after the fourth are ignored and
// not kept, so "00INxyz" is stored as "00IN".
TEST(SusiePluginInfo, TakesOnlyImportPluginsByTheirFirstFourCharacters) {
    const VersionCase cases[] = {
        {"00IN", 1}, {"00INxyz", 1}, {"00AM", 0}, {"00in", 0}, {"00I", 0}, {"", 0}, {"0IN0", 0},
    };
    for (const VersionCase& c : cases) {
        FakeInfo info;
        info.strVersion = c.pszVersion;
        g_pFakeInfo = &info;
        CSusiePlugin plugin;
        plugin.m_pfnGetPluginInfo = reinterpret_cast<void*>(&FakeGetPluginInfo);
        EXPECT_EQ(plugin.ReadPluginInfo(), c.nExpected) << c.pszVersion;
        if (c.nExpected) {
            EXPECT_EQ(plugin.m_strApiVersion, "00IN");
            EXPECT_EQ(plugin.m_strAbout, "fake plug-in");
        }
    }
}

// Patterns and descriptions are kept as two texts with one line per type, and the type's index is
// the line number in both. Only the patterns are lowered; descriptions keep their case.
TEST(SusiePluginInfo, SplitsTypesIntoLinesWithLoweredPatterns) {
    FakeInfo info;
    info.types = {{"*.JPG;*.JPEG", "JPEG file"}, {"*.JFIF", "JFIF file"}};
    g_pFakeInfo = &info;
    g_anToldSizes.clear();
    CSusiePlugin plugin;
    plugin.m_pfnGetPluginInfo = reinterpret_cast<void*>(&FakeGetPluginInfo);
    ASSERT_EQ(plugin.ReadPluginInfo(), 1);
    EXPECT_EQ(plugin.m_nTypeCount, 2);
    EXPECT_EQ(plugin.m_strPatterns, "*.jpg;*.jpeg\n*.jfif\n");
    EXPECT_EQ(plugin.m_strDescriptions, "JPEG file\nJFIF file\n");
    EXPECT_EQ(plugin.GetTypePattern(0), "*.jpg;*.jpeg");
    EXPECT_EQ(plugin.GetTypePattern(1), "*.jfif");
    EXPECT_EQ(plugin.GetTypeDescription(0), "JPEG file");
    EXPECT_EQ(plugin.GetTypeDescription(1), "JFIF file");
    // An index past the last type or below 0 gives an empty string, so callers need no range check
    // of their own.
    EXPECT_EQ(plugin.GetTypePattern(2), "");
    EXPECT_EQ(plugin.GetTypeDescription(2), "");
    EXPECT_EQ(plugin.GetTypePattern(-1), "");
    // Numbers 0 and 1 are told 255 bytes, the file types 254; the end is number 6.
    EXPECT_EQ(g_anToldSizes, (std::vector<int>{255, 255, 254, 254, 254, 254, 254}));
}

TEST(SusiePluginInfo, ReadsAtMostThirtyTwoTypes) {
    FakeInfo info;
    for (int i = 0; i < 40; i++) info.types.push_back({"*.T" + std::to_string(i), "Type " + std::to_string(i)});
    g_pFakeInfo = &info;
    CSusiePlugin plugin;
    plugin.m_pfnGetPluginInfo = reinterpret_cast<void*>(&FakeGetPluginInfo);
    ASSERT_EQ(plugin.ReadPluginInfo(), 1);
    // Types 32 to 39 are offered but dropped, and the plug-in is still accepted.
    EXPECT_EQ(plugin.m_nTypeCount, 32);
    EXPECT_EQ(plugin.GetTypePattern(31), "*.t31");
    EXPECT_EQ(plugin.GetTypeDescription(31), "Type 31");
    EXPECT_EQ(plugin.GetTypePattern(32), "");
}

TEST(SusiePluginInfo, CutsTextsThatOverrunTheirSize) {
    CSusiePlugin plugin;
    plugin.m_pfnGetPluginInfo = reinterpret_cast<void*>(&RunawayGetPluginInfo);
    ASSERT_EQ(plugin.ReadPluginInfo(), 1);
    // The kept text is 1023 characters, one less than the 1024 bytes written, as the last place
    // goes to the terminating zero. The length the plug-in returned plays no part.
    EXPECT_EQ(plugin.m_strAbout, std::string(1023, 'x'));
    EXPECT_EQ(plugin.m_nTypeCount, 1);
    EXPECT_EQ(plugin.GetTypePattern(0), std::string(1023, 'x'));
}

TEST(SusiePluginInfo, LowersAsciiLettersOnlyAndNeverATrailByte) {
    // Has to live until the last conversion, because on the native build its destructor puts the
    // earlier code page back.
    const skivtest::CShiftJisScope shiftJis;
    const std::pair<std::string, std::string> cases[] = {
        {"*.JPG;*.Jpeg", "*.jpg;*.jpeg"},
        {"*.\x83\x41\x83Z", "*.\x83\x41\x83Z"},  // カ... trail bytes 'A', 'Z' stay
        {"\x95\x5C.TIF", "\x95\x5C.tif"},        // trail byte "\" then letters
        {"*.@[`{\xC0", "*.@[`{\xC0"},            // neighbours of A-Z, half-width kana
        {"\x81", "\x81"},                        // a lone lead byte at the end
    };
    for (const auto& c : cases) {
        std::string s = c.first;
        // Works in place, hence the copy. Lowering byte by byte would turn the trail byte 0x41
        // into 0x61 and so make a different character.
        MbcsMakeLower(s);
        EXPECT_EQ(s, c.second);
    }
}

// --- The checks of a handed-over picture ---------------------------------------

struct PictureCase {
    const char* pszName;
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biBitCount;
    uint32_t biCompression;
    size_t nInfoSize;    // 0: exactly header and table
    int64_t nBitsDelta;  // added to stride x height
    // 0 accepts the picture and 4 refuses it.
    int32_t nExpected;
    // Bytes per row for an accepted picture, 0 for a refused one.
    int32_t nStride;
};

TEST(SusiePluginPicture, ChecksHeaderAndBlockSizes) {
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 9 bytes and take 12, 33 pixels of 1 bit
    // take 8. Blocks larger than needed pass; one byte too few in the header, colour table or
    // pixels is refused.
    const PictureCase cases[] = {
        {"8 bit", 40, 3, 2, 8, 0, 0, 0, 0, 4},
        {"24 bit", 40, 3, 2, 24, 0, 0, 0, 0, 12},
        {"4 bit", 40, 9, 1, 4, 0, 0, 0, 0, 8},
        {"1 bit", 40, 33, 5, 1, 0, 0, 0, 0, 8},
        {"larger blocks", 40, 3, 2, 8, 0, 2000, 100, 0, 4},
        {"core header", 12, 3, 2, 8, 0, 0, 0, 4, 0},
        {"bits 0", 40, 3, 2, 0, 0, 0, 0, 4, 0},
        {"bits 2", 40, 3, 2, 2, 0, 0, 0, 4, 0},
        {"bits 16", 40, 3, 2, 16, 0, 0, 0, 4, 0},
        {"bits 32", 40, 3, 2, 32, 0, 0, 0, 4, 0},
        {"compressed", 40, 3, 2, 8, 1, 0, 0, 4, 0},
        {"width 0", 40, 0, 2, 8, 0, 0, 0, 4, 0},
        {"top-down", 40, 3, -2, 8, 0, 0, 0, 4, 0},
        {"short table", 40, 3, 2, 8, 0, 40 + 1023, 0, 4, 0},
        {"header only", 40, 3, 2, 24, 0, 40, 0, 0, 12},
        {"short header", 40, 3, 2, 24, 0, 39, 0, 4, 0},
        {"short pixels", 40, 3, 2, 8, 0, 0, -1, 4, 0},
        {"huge width", 40, 0x7FFFFFFF, 1, 24, 0, 0, 0, 4, 0},
        {"huge height", 40, 1024, 0x7FFFFFFF, 24, 0, 0, 0, 4, 0},
    };
    for (const PictureCase& c : cases) {
        std::vector<uint8_t> info(2048, 0);
        DibInfoHeader h{};
        h.biSize = c.biSize;
        h.biWidth = c.biWidth;
        h.biHeight = c.biHeight;
        h.biPlanes = 1;
        h.biBitCount = c.biBitCount;
        h.biCompression = c.biCompression;
        std::memcpy(info.data(), &h, sizeof(h));
        // Four bytes per colour below 24 bits: 8 bits need 4 << 8 = 1024 bytes, so the information
        // block must have at least 1064. A 24-bit picture needs the 40-byte header only.
        size_t nTable = c.biBitCount > 0 && c.biBitCount < 24 ? size_t{4} << c.biBitCount : 0;
        size_t nInfoSize = c.nInfoSize ? c.nInfoSize : 40 + nTable;
        // Rounds the row up to whole 32-bit units. The sum is done in 64 bits because the huge
        // width would overflow 32.
        int64_t nRow = (int64_t{c.biBitCount} * c.biWidth + 31) / 32 * 4;
        int64_t nBits = nRow * (c.biHeight > 0 ? c.biHeight : 0) + c.nBitsDelta;
        // For the two huge pictures the stated size is held below what they need, so the check has
        // to refuse them, and a product that wrapped to a small number would show up as a wrong
        // acceptance.
        if (nBits < 0 || nBits > 0x7FFFFFFF) nBits = 0x7FFFFFFF;
        // -1 is no valid result, so the comparison below also proves that a refusal writes 0.
        int32_t nStride = -1;
        EXPECT_EQ(CheckPluginPicture(info.data(), nInfoSize, static_cast<size_t>(nBits), nStride), c.nExpected)
            << c.pszName;
        EXPECT_EQ(nStride, c.nStride) << c.pszName;
    }
    int32_t nStride = -1;
    EXPECT_EQ(CheckPluginPicture(nullptr, 40, 100, nStride), 4);
}

// --- The plug-in branch with fake exports ----------------------------------------

std::vector<std::pair<int, intptr_t>> g_calls;  // which fake decoded, at which offset

// These two look at one byte only, so the answer tells which position in the head the host passed.
int SUSIE_API SupportsQAtStart(const char*, const void* pHead) { return static_cast<const uint8_t*>(pHead)[0] == 'Q'; }
int SUSIE_API SupportsRAtStart(const char*, const void* pHead) { return static_cast<const uint8_t*>(pHead)[0] == 'R'; }
// Every plug-in in the branch tests fails this call and is still asked to decode, so picture
// information is optional for the host.
int SUSIE_API InfoFails(const char*, intptr_t, unsigned int, SusiePictureInfo*) { return 1; }
int SUSIE_API Decode2(const char*, intptr_t nOffset, unsigned int, void** phInfo, void** phBits,
                      SusieProgressCallback pfn, intptr_t) {
    g_calls.push_back({2, nOffset});
    // The host must pass a callback that can be called during decoding, here with 0 as its answer.
    EXPECT_EQ(pfn(0, 1, 0), 0);
    *phInfo = nullptr;
    *phBits = nullptr;
    return 2;
}
// Unlike the other decoders it writes neither handle, as a failing plug-in may.
int SUSIE_API Decode3(const char*, intptr_t nOffset, unsigned int, void**, void**, SusieProgressCallback, intptr_t) {
    g_calls.push_back({3, nOffset});
    return 3;
}
// What DecodeAnswers returns; set before each load.
int g_nDecodeResult = 0;
int SUSIE_API DecodeAnswers(const char*, intptr_t, unsigned int, void** phInfo, void** phBits, SusieProgressCallback,
                            intptr_t) {
    *phInfo = nullptr;
    *phBits = nullptr;
    return g_nDecodeResult;
}
// Success without the handles a picture needs.
int SUSIE_API DecodeNothing(const char*, intptr_t nOffset, unsigned int, void** phInfo, void** phBits,
                            SusieProgressCallback, intptr_t) {
    g_calls.push_back({0, nOffset});
    *phInfo = nullptr;
    *phBits = nullptr;
    return 0;
}

// These tests fill the global list by hand instead of loading it, so TearDown deletes the plug-ins
// and resets the count itself.
class SusiePluginBranch : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override {
        for (int i = 0; i < g_nPlugins; i++) delete g_apPlugins[i];
        g_nPlugins = 0;
    }
    void Add(void* pfnIsSupported, void* pfnGetPicture) {
        CSusiePlugin* p = new CSusiePlugin;
        p->m_pfnIsSupported = pfnIsSupported;
        p->m_pfnGetPictureInfo = reinterpret_cast<void*>(&InfoFails);
        p->m_pfnGetPicture = pfnGetPicture;
        // Appended without sorting, so the list order is the order of the Add calls, and the list
        // now owns the object.
        g_apPlugins[g_nPlugins++] = p;
    }
};

TEST_F(SusiePluginBranch, NoPluginMeansUnsupported) {
    uint8_t head[kHeadBufferSize] = {'Q'};
    CDib dib;
    // With an empty list the answer is 4, the same as when no plug-in recognises the file.
    EXPECT_EQ(dib.LoadFromPlugin("x.q", head, 8, -1, -1, -1), 4);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST_F(SusiePluginBranch, AsksAtStartThenBehindMacBinaryInListOrder) {
    Add(reinterpret_cast<void*>(&SupportsQAtStart), reinterpret_cast<void*>(&Decode2));
    Add(reinterpret_cast<void*>(&SupportsRAtStart), reinterpret_cast<void*>(&Decode3));
    uint8_t head[kHeadBufferSize] = {};
    CDib dib;

    head[0] = 'R';
    head[128] = 'Q';  // the offset-0 pass over all plug-ins comes first
    // The first plug-in would accept the "Q" at 128, but the second one takes the "R" at 0 before
    // any plug-in is asked about 128. Its result 3 arrives as 23.
    EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), 23);
    head[0] = 'Q';
    EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), 22);
    head[0] = 'z';
    head[128] = 'R';
    EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), 23);
    head[128] = 'z';
    EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), 4);
    // The offset at which the head was recognised is handed on to the decoder, 128 in the third
    // load. The fourth load called no decoder and so adds no entry.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, intptr_t>>{{3, 0}, {2, 0}, {3, 128}}));
    EXPECT_TRUE(dib.IsEmpty());
}

TEST_F(SusiePluginBranch, DecodingResultArrivesTwentyHigher) {
    Add(reinterpret_cast<void*>(&SupportsQAtStart), reinterpret_cast<void*>(&DecodeAnswers));
    uint8_t head[kHeadBufferSize] = {'Q'};
    // -1 to 10 become 19 to 30; numbers far outside wrap instead of overflowing.
    const struct {
        int r;
        int32_t code;
    } cases[] = {
        {-1, 19},
        {1, 21},
        {3, 23},
        {10, 30},
        {11, 31},
        {-25, -5},
        {INT32_MAX, INT32_MIN + 19},
        {INT32_MIN, INT32_MIN + 20},
    };
    // INT32_MAX + 20 wraps to INT32_MIN + 19, while INT32_MIN + 20 stays in range. A result of 0
    // is left out since it means success and takes another path.
    for (const auto& c : cases) {
        g_nDecodeResult = c.r;
        CDib dib;
        EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), c.code) << c.r;
        EXPECT_TRUE(dib.IsEmpty());
    }
}

TEST_F(SusiePluginBranch, SuccessWithoutBlocksIsRefused) {
    Add(reinterpret_cast<void*>(&SupportsQAtStart), reinterpret_cast<void*>(&DecodeNothing));
    uint8_t head[kHeadBufferSize] = {'Q'};
    CDib dib;
    // A decoder that reports success without handing over its blocks gives the plain refusal 4,
    // not 20 + 0.
    EXPECT_EQ(dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1), 4);
    EXPECT_TRUE(dib.IsEmpty());
    // After the refusal the picture must hold no handle, or later code could take it for loaded.
    EXPECT_EQ(dib.m_hInfoMem, nullptr);
}

// Two loads meet inside the decoding: each waits until both are in it. A host
// that let only one in at a time would keep the second out; the bound on the
// wait turns that into a failed test rather than a hang.
std::mutex g_meeting;
std::condition_variable g_arrived;
int g_nInside = 0;
int SUSIE_API DecodeWhenBothAreInside(const char*, intptr_t, unsigned int, void** phInfo, void** phBits,
                                      SusieProgressCallback, intptr_t) {
    std::unique_lock<std::mutex> lock(g_meeting);
    g_nInside++;
    g_arrived.notify_all();
    const bool bMet = g_arrived.wait_for(lock, std::chrono::seconds(20), [] { return g_nInside >= 2; });
    *phInfo = nullptr;
    *phBits = nullptr;
    return bMet ? 2 : 3;
}

TEST_F(SusiePluginBranch, TheProgramsOwnPluginsDecodeSideBySide) {
    Add(reinterpret_cast<void*>(&SupportsQAtStart), reinterpret_cast<void*>(&DecodeWhenBothAreInside));
    g_apPlugins[0]->m_bOwn = true;
    g_nInside = 0;
    int32_t anCodes[2] = {0, 0};
    std::thread other([&] {
        uint8_t head[kHeadBufferSize] = {'Q'};
        CDib dib;
        anCodes[1] = dib.LoadFromPlugin("y", head, sizeof(head), -1, -1, -1);
    });
    uint8_t head[kHeadBufferSize] = {'Q'};
    CDib dib;
    anCodes[0] = dib.LoadFromPlugin("x", head, sizeof(head), -1, -1, -1);
    other.join();
    EXPECT_EQ(anCodes[0], 22);
    EXPECT_EQ(anCodes[1], 22);
}

}  // namespace
