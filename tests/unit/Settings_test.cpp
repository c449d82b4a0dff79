// The settings table: names, kinds, defaults, reading and writing order, the
// stored-selection slots and the decisions on out-of-range values.
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the expected table. nDefault counts for Integer rows only; text rows carry a filler 0
// and are checked against an empty string.
struct Expected {
    const char* pszName;
    SettingKind kind;
    int nDefault;
};

// Every fixed value in reading order with its kind and default.
const Expected kExpected[] = {
    {"CurrentDirectory", SettingKind::Folder, 0},
    {"SaveDirectory", SettingKind::Folder, 0},
    {"EnclosureSuccession", SettingKind::Integer, 0},
    {"BkColor", SettingKind::Integer, 0},
    {"TargetMode", SettingKind::Integer, 0},
    {"TargetFileDirectory", SettingKind::String, 0},
    {"LoadFilterIndex", SettingKind::Integer, 1},
    {"SaveFilterIndex", SettingKind::Integer, 1},
    {"BatchSaveDirectory", SettingKind::String, 0},
    {"SaveFilenamePlus", SettingKind::String, 0},
    {"BatchOption", SettingKind::Integer, 1},
    {"ColorEqual", SettingKind::Integer, 1},
    {"SizeEqual", SettingKind::Integer, 1},
    {"ImageEqual", SettingKind::Integer, 0},
    {"RadioButtonImageEqual", SettingKind::Integer, 0},
    {"ImageEqualTolerance", SettingKind::Integer, 0},
    {"ColorPoint", SettingKind::Integer, 0},
    {"ColorPointTolerance", SettingKind::Integer, 0},
    {"InsideImageFrame", SettingKind::Integer, 0},
    {"TopMost", SettingKind::Integer, 0},
    {"ThickFrame", SettingKind::Integer, 1},
    {"StatusBar", SettingKind::Integer, 1},
    {"ToolBar", SettingKind::Integer, 1},
    {"PutSizeCount", SettingKind::Integer, 0},
};

// The same names as in reading order except that ToolBar comes before StatusBar here. PutSizeCount
// is last in both, so the count is known before the slots follow.
const std::vector<std::string> kWriteOrder = {
    "CurrentDirectory",
    "SaveDirectory",
    "EnclosureSuccession",
    "BkColor",
    "TargetMode",
    "TargetFileDirectory",
    "LoadFilterIndex",
    "SaveFilterIndex",
    "BatchSaveDirectory",
    "SaveFilenamePlus",
    "BatchOption",
    "ColorEqual",
    "SizeEqual",
    "ImageEqual",
    "RadioButtonImageEqual",
    "ImageEqualTolerance",
    "ColorPoint",
    "ColorPointTolerance",
    "InsideImageFrame",
    "TopMost",
    "ThickFrame",
    "ToolBar",
    "StatusBar",
    "PutSizeCount",
};

// Seeds the store under the same section name that LoadSettings reads from.
void PutInt(CMemorySettingsStore& store, const char* pszName, int n) { store.WriteInt(kSettingsSection, pszName, n); }
void PutStr(CMemorySettingsStore& store, const char* pszName, const std::string& s) {
    store.WriteString(kSettingsSection, pszName, s.c_str());
}
// at() throws for a name that was not stored, so a missing value fails the test instead of reading
// as zero or empty.
const CMemorySettingsStore::Value& Get(const CMemorySettingsStore& store, const std::string& name) {
    return store.m_values.at(std::string(kSettingsSection) + "\\" + name);
}

}  // namespace

TEST(SettingsTable, NamesKindsAndDefaultsInReadingOrder) {
    // The sizes must agree before the loop, which indexes both tables with the same i.
    ASSERT_EQ(kSettingCount, sizeof(kExpected) / sizeof(kExpected[0]));
    for (size_t i = 0; i < kSettingCount; ++i) {
        SCOPED_TRACE(kExpected[i].pszName);
        EXPECT_STREQ(kSettingTable[i].pszName, kExpected[i].pszName);
        EXPECT_EQ(kSettingTable[i].kind, kExpected[i].kind);
        // An entry's default sits in nDefault or in pszDefault depending on its kind, so only the
        // matching one is compared.
        if (kExpected[i].kind == SettingKind::Integer) {
            EXPECT_EQ(kSettingTable[i].nDefault, kExpected[i].nDefault);
        } else {
            EXPECT_STREQ(kSettingTable[i].pszDefault, "");
        }
    }
}

TEST(SettingsTable, FirstRunGivesEveryDefault) {
    CMemorySettingsStore store;
    CSettings s;
    // With an empty store each read falls back to its default. These values come from loading, not
    // from construction: m_bToolBar is 0 in a new CSettings and 1 after this call.
    LoadSettings(s, store);
    EXPECT_STREQ(s.m_szCurrentDirectory, "");
    EXPECT_STREQ(s.m_szSaveDirectory, "");
    EXPECT_EQ(s.m_bToolBar, 1);
    EXPECT_EQ(s.m_bStatusBar, 1);
    EXPECT_EQ(s.m_bThickFrame, 1);
    EXPECT_EQ(s.m_bTopMost, 0);
    EXPECT_EQ(s.m_nBkColor, 0);
    EXPECT_EQ(s.m_bEnclosureSuccession, 0);
    EXPECT_EQ(s.m_nLoadFilterIndex, 1);
    EXPECT_EQ(s.m_nSaveFilterIndex, 1);
    EXPECT_EQ(s.m_nPutSizeCount, 0);
    EXPECT_EQ(s.m_bBatchOption, 1);
    EXPECT_EQ(s.m_bColorEqual, 1);
    EXPECT_EQ(s.m_bSizeEqual, 1);
    EXPECT_EQ(s.m_bImageEqual, 0);
    EXPECT_EQ(s.m_nRadioButtonImageEqual, 0);
    EXPECT_EQ(s.m_nColorPoint, 0);
    EXPECT_EQ(s.m_nColorPointTolerance, 0);
    EXPECT_EQ(s.m_nImageEqualTolerance, 0);
    EXPECT_EQ(s.m_bInsideImageFrame, 0);
    EXPECT_EQ(s.m_nTargetMode, 0);
    EXPECT_EQ(s.m_strTargetFileDirectory, "");
    EXPECT_EQ(s.m_strBatchSaveDirectory, "");
    EXPECT_EQ(s.m_strSaveFilenamePlus, "");
    // The reads happen in the table's order and no slot is read.
    std::vector<std::string> names;
    for (const Expected& e : kExpected) names.push_back(e.pszName);
    // An exact match of the whole list also proves that no slot was asked for, because the default
    // count is 0.
    EXPECT_EQ(store.m_reads, names);
}

TEST(SettingsTable, WritesInItsOwnOrderThenTheSlotsBelowTheCount) {
    CMemorySettingsStore store;
    CSettings s;
    LoadSettings(s, store);
    s.m_nPutSizeCount = 3;
    s.m_strPutSize[0] = "a;1,2,3,4";
    s.m_strPutSize[1] = "b;5,6,7,8";
    s.m_strPutSize[2] = "c;9,10,11,12";
    // The slot is filled but lies at the count, so the save has to leave it out: slots 0 to 2 are
    // written for a count of 3.
    s.m_strPutSize[3] = "not in use";
    SaveSettings(s, store);
    std::vector<std::string> expected = kWriteOrder;
    expected.insert(expected.end(), {"PutSize00", "PutSize01", "PutSize02"});
    EXPECT_EQ(store.m_writes, expected);
    EXPECT_EQ(Get(store, "PutSizeCount").nValue, 3);
    EXPECT_EQ(Get(store, "PutSize02").strValue, "c;9,10,11,12");
    EXPECT_EQ(store.m_values.count(std::string(kSettingsSection) + "\\PutSize03"), 0u);

    // One more stored in a new slot: the next exit writes the count 4 and PutSize03.
    s.m_strPutSize[3] = "d;0,0,1,1";
    s.m_nPutSizeCount = 4;
    // Only the log of writes is emptied; the stored values stay. The order checks that follow then
    // concern the second save alone.
    store.m_writes.clear();
    SaveSettings(s, store);
    EXPECT_EQ(Get(store, "PutSizeCount").nValue, 4);
    EXPECT_EQ(Get(store, "PutSize03").strValue, "d;0,0,1,1");
    EXPECT_EQ(store.m_writes.back(), "PutSize03");
}

TEST(SettingsTable, RoundTripKeepsEveryValue) {
    CMemorySettingsStore store;
    CSettings a;
    LoadSettings(a, store);
    // In Shift-JIS the last byte of 表 is 0x5C, the same as a backslash, so code that trims or
    // splits this path byte by byte would damage it.
    std::strcpy(a.m_szCurrentDirectory, "C:\\pictures\\表");
    std::strcpy(a.m_szSaveDirectory, "D:\\out");
    int n = 10;
    // Every integer gets a number of its own, so two members swapped between saving and loading
    // would show. The numbers run from 10 to 28, which keeps both tolerances within 255, where
    // loading leaves them as they are.
    for (size_t i = 0; i < kSettingCount; ++i)
        if (kSettingTable[i].kind == SettingKind::Integer) a.*kSettingTable[i].pnMember = n++;
    // The loop gave the count 28, which loading would cut to 16.
    a.m_nPutSizeCount = 2;  // keep the count a count
    a.m_strTargetFileDirectory = "C:\\targets";
    a.m_strBatchSaveDirectory = "C:\\batch";
    a.m_strSaveFilenamePlus = "_cut";
    a.m_strPutSize[0] = "x;1,2,3,4";
    a.m_strPutSize[1] = "y;5,6,7,8";
    SaveSettings(a, store);

    CSettings b;
    LoadSettings(b, store);
    EXPECT_STREQ(b.m_szCurrentDirectory, a.m_szCurrentDirectory);
    EXPECT_STREQ(b.m_szSaveDirectory, a.m_szSaveDirectory);
    for (size_t i = 0; i < kSettingCount; ++i) {
        const SettingEntry& e = kSettingTable[i];
        SCOPED_TRACE(e.pszName);
        // Folder entries fall through both branches here because the two folder buffers were
        // compared above.
        if (e.kind == SettingKind::Integer) {
            EXPECT_EQ(b.*e.pnMember, a.*e.pnMember);
        } else if (e.kind == SettingKind::String) {
            EXPECT_EQ(b.*e.pstrMember, a.*e.pstrMember);
        }
    }
    EXPECT_EQ(b.m_strPutSize[0], "x;1,2,3,4");
    EXPECT_EQ(b.m_strPutSize[1], "y;5,6,7,8");
}

TEST(SettingsTable, MissingSlotReadsAsTheDefaultRectangle) {
    CMemorySettingsStore store;
    // The count promises two slots but only the first is stored. The count is kept and the gap is
    // filled with the default text.
    PutInt(store, "PutSizeCount", 2);
    PutStr(store, "PutSize00", "first;1,1,2,2");
    CSettings s;
    LoadSettings(s, store);
    EXPECT_EQ(s.m_nPutSizeCount, 2);
    EXPECT_EQ(s.m_strPutSize[0], "first;1,1,2,2");
    // The literal pins down the stored format, and the constant is compared with it separately.
    // The text before the semicolon shows the last pixel (639, 479), the numbers after it the
    // excluded edges 640 and 480.
    EXPECT_EQ(s.m_strPutSize[1], "640 x 480 : (0, 0) - (639, 479);0,0,640,480");
    EXPECT_STREQ(kPutSizeDefault, "640 x 480 : (0, 0) - (639, 479);0,0,640,480");
}

TEST(SettingsTable, OldSlotsAboveTheCountAreNeitherReadNorWritten) {
    CMemorySettingsStore store;
    PutInt(store, "PutSizeCount", 1);
    // Six slots are left in the store while the count covers just one, as after the count has gone
    // down.
    for (int i = 0; i <= 5; ++i) PutStr(store, PutSizeValueName(i).c_str(), "old" + std::to_string(i));
    CSettings s;
    LoadSettings(s, store);
    EXPECT_EQ(s.m_nPutSizeCount, 1);
    EXPECT_EQ(s.m_strPutSize[0], "old0");
    // The slot keeps its empty text from construction; it does not get the default rectangle,
    // which is for missing slots below the count.
    EXPECT_EQ(s.m_strPutSize[1], "");
    for (const std::string& name : store.m_reads) EXPECT_NE(name, "PutSize01");
    SaveSettings(s, store);
    EXPECT_EQ(Get(store, "PutSize05").strValue, "old5");  // left alone
}

TEST(SettingsTable, CountOutsideTheSlotsIsClamped) {
    // There are 16 slots, so a loaded count lies in 0 to 16. The lowest int is written as a
    // subtraction because 2147483648 does not fit in an int literal.
    const struct {
        int nStored;
        int nLoaded;
    } cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {0, 0}, {16, 16}, {17, 16}, {1000, 16}, {2147483647, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStored);
        CMemorySettingsStore store;
        PutInt(store, "PutSizeCount", c.nStored);
        CSettings s;
        LoadSettings(s, store);
        EXPECT_EQ(s.m_nPutSizeCount, c.nLoaded);
        // Nothing but the count is stored, so every slot below the clamped count must hold the
        // default, up to index 15 for a count of 16.
        for (int i = 0; i < c.nLoaded; ++i) EXPECT_EQ(s.m_strPutSize[i], kPutSizeDefault);
    }
}

TEST(SettingsTable, TolerancesOutsideTheChannelRangeAreHeldToIt) {
    // A tolerance is held to 0 to 255: 256 becomes 255 and -1 becomes 0. The value is moved to the
    // nearest limit, not reset to its default.
    const struct {
        int nStored;
        int nLoaded;
    } cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {0, 0}, {12, 12}, {255, 255}, {256, 255}, {2147483647, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStored);
        CMemorySettingsStore store;
        PutInt(store, "ColorPointTolerance", c.nStored);
        PutInt(store, "ImageEqualTolerance", c.nStored);
        // Their neighbours keep whatever was stored.
        PutInt(store, "ColorPoint", c.nStored);
        // The clamp belongs to the two tolerances alone, so the same extreme numbers must pass
        // through these two settings unchanged.
        PutInt(store, "RadioButtonImageEqual", c.nStored);
        CSettings s;
        LoadSettings(s, store);
        EXPECT_EQ(s.m_nColorPointTolerance, c.nLoaded);
        EXPECT_EQ(s.m_nImageEqualTolerance, c.nLoaded);
        EXPECT_EQ(s.m_nColorPoint, c.nStored);
        EXPECT_EQ(s.m_nRadioButtonImageEqual, c.nStored);
    }
}

TEST(SettingsTable, SavingAnOutOfRangeCountNeverAddressesMissingSlots) {
    CMemorySettingsStore store;
    CSettings s;
    // The count is set directly, so the clamp in LoadSettings never sees it and SaveSettings has
    // to limit its own loop. For 40 the last name written is PutSize15.
    s.m_nPutSizeCount = 40;
    SaveSettings(s, store);
    EXPECT_EQ(store.m_writes.back(), "PutSize15");
    s.m_nPutSizeCount = -3;
    store.m_writes.clear();
    SaveSettings(s, store);
    // A negative count writes no slot, so the last fixed name ends the log.
    EXPECT_EQ(store.m_writes.back(), "PutSizeCount");
}

TEST(SettingsTable, FolderLongerThanTheBufferReadsAsEmpty) {
    // 260 characters are kept and 261 are not. A folder that is too long is dropped whole, because
    // a shortened path would name a different folder.
    const struct {
        size_t nLength;
        bool bKept;
    } cases[] = {{0, true}, {1, true}, {259, true}, {260, true}, {261, false}, {4000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLength);
        std::string folder = "C:\\" + std::string(c.nLength > 3 ? c.nLength - 3 : 0, 'a');
        // Cuts the three-character prefix for short lengths: 0 gives an empty text and 1 gives
        // "C". For lengths above 3 the text already has its size and stays as it is.
        folder.resize(c.nLength, 'a');
        CMemorySettingsStore store;
        PutStr(store, "CurrentDirectory", folder);
        PutStr(store, "SaveDirectory", folder);
        CSettings s;
        LoadSettings(s, store);
        EXPECT_STREQ(s.m_szCurrentDirectory, c.bKept ? folder.c_str() : "");
        EXPECT_STREQ(s.m_szSaveDirectory, c.bKept ? folder.c_str() : "");
    }
}

TEST(SettingsTable, PutSizeNamesHaveTwoDigits) {
    // The number is padded with a zero, so 9 gives 09 and the names have equal length for all 16
    // slots.
    EXPECT_EQ(PutSizeValueName(0), "PutSize00");
    EXPECT_EQ(PutSizeValueName(9), "PutSize09");
    EXPECT_EQ(PutSizeValueName(15), "PutSize15");
}

// Construction gives zeros and empty text, not the table's defaults; those need a call to
// LoadSettings. Compare the load filter index, 0 here and 1 after a first load.
TEST(SettingsTable, ConstructionLeavesEverythingZero) {
    CSettings s;
    EXPECT_STREQ(s.m_szCurrentDirectory, "");
    EXPECT_EQ(s.m_bToolBar, 0);
    EXPECT_EQ(s.m_nLoadFilterIndex, 0);
    EXPECT_EQ(s.m_nPutSizeCount, 0);
}
