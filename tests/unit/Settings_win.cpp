// The settings through the registry profile of the application object: every
// name with its registry kind and default, a full round trip, and the stored-
// selection slots below the count only. Runs under a key of its own.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BMPSkivApp.h"

namespace {

// The whole key below Software is deleted before and after each test of the fixture, so the name
// must never be one that holds real settings.
constexpr const char* kTestRegistryKey = "skiv-unit-tests";

// A value as it stands in the registry. dwValue and strValue are filled by kind, so a test has to
// look at bFound and dwType to tell a stored 0 or empty text from a missing value.
struct RawValue {
    bool bFound = false;
    DWORD dwType = 0;
    DWORD dwValue = 0;
    std::string strValue;
};

// Gives each test an application object on an empty test key. The process folder is saved and put
// back as well, because loading settings can change it and would affect later tests.
class SettingsRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry key has to be set before the section path is asked for, since the path is
        // built from it.
        m_app.SetRegistryKey(kTestRegistryKey);
        m_strKey = m_app.GetSectionKeyPath(kSettingsSection);
        ASSERT_FALSE(m_strKey.empty());
        // Removes what an interrupted earlier run may have left behind, so first-run tests start
        // without stored values.
        DeleteAll();
        ::GetCurrentDirectoryA(sizeof(m_szCwd), m_szCwd);
    }
    void TearDown() override {
        DeleteAll();
        ::SetCurrentDirectoryA(m_szCwd);
    }
    // SHDeleteKeyA removes the key with its subkeys and values. The result is not checked, as the
    // key need not exist yet.
    void DeleteAll() { ::SHDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kTestRegistryKey).c_str()); }

    // Reads through the registry functions instead of the application's profile calls, so a test
    // sees the stored kind and not a value already replaced by a default.
    RawValue Read(const std::string& name) const {
        RawValue v;
        HKEY hKey;
        // A missing section key counts as a missing value: the returned bFound stays false.
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, m_strKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return v;
        char buf[4096];
        // cb goes in as the buffer size and comes back as the number of bytes stored. Data larger
        // than the buffer makes the query fail and is reported as not found.
        DWORD cb = sizeof(buf);
        if (::RegQueryValueExA(hKey, name.c_str(), nullptr, &v.dwType, reinterpret_cast<BYTE*>(buf), &cb) ==
            ERROR_SUCCESS) {
            v.bFound = true;
            if (v.dwType == REG_DWORD && cb == 4) memcpy(&v.dwValue, buf, 4);
            // The stored size of a text includes its closing zero byte, which is dropped here; an
            // empty text has size 1 and gives length 0. The test of cb keeps a size of 0 from
            // wrapping round.
            if (v.dwType == REG_SZ) v.strValue.assign(buf, cb ? cb - 1 : 0);
        }
        ::RegCloseKey(hKey);
        return v;
    }
    // The profile call takes an int, so 0xFFFFFFFF is handed over as -1 and stored with the same
    // 32 bits.
    void WriteDword(const char* pszName, DWORD dw) {
        ASSERT_TRUE(m_app.WriteProfileInt(kSettingsSection, pszName, static_cast<int>(dw)));
    }
    void WriteSz(const char* pszName, const char* psz) {
        ASSERT_TRUE(m_app.WriteProfileString(kSettingsSection, pszName, psz));
    }

    CBMPSkivApp m_app;
    std::string m_strKey;
    char m_szCwd[MAX_PATH + 1] = "";
};

}  // namespace

TEST(SettingsRegistryPath, IsTheProfileOfRonvekSkiv) {
    CBMPSkivApp app;
    app.m_strAppName = "skiv";
    app.SetRegistryKey(kSettingsRegistryKey);
    // The path is made of Software, the registry key, the application name and the section, in
    // that order. A change to one of them would leave existing users' settings behind under the
    // old path.
    EXPECT_EQ(app.GetSectionKeyPath(kSettingsSection), "Software\\ronvek\\skiv\\Settings");
}

TEST_F(SettingsRegistryTest, FirstRunWritesEveryNameWithItsKindAndDefault) {
    m_app.LoadSettingsFromProfile();
    // Saving straight after loading from an empty key writes the defaults out, so they can be
    // checked in the registry itself.
    m_app.SaveSettingsToProfile();
    for (size_t i = 0; i < kSettingCount; ++i) {
        const SettingEntry& e = kSettingTable[i];
        SCOPED_TRACE(e.pszName);
        RawValue v = Read(e.pszName);
        ASSERT_TRUE(v.bFound);
        if (e.kind == SettingKind::Integer) {
            EXPECT_EQ(v.dwType, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(static_cast<int>(v.dwValue), e.nDefault);
        } else {
            EXPECT_EQ(v.dwType, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(v.strValue, "");
        }
    }
    // The defaults the user sees on a first run.
    EXPECT_EQ(Read("ToolBar").dwValue, 1u);
    EXPECT_EQ(Read("StatusBar").dwValue, 1u);
    EXPECT_EQ(Read("ThickFrame").dwValue, 1u);
    EXPECT_EQ(Read("LoadFilterIndex").dwValue, 1u);
    EXPECT_EQ(Read("SaveFilterIndex").dwValue, 1u);
    EXPECT_EQ(Read("BatchOption").dwValue, 1u);
    EXPECT_EQ(Read("ColorEqual").dwValue, 1u);
    EXPECT_EQ(Read("SizeEqual").dwValue, 1u);
    EXPECT_EQ(Read("PutSizeCount").dwValue, 0u);
    EXPECT_FALSE(Read("PutSize00").bFound);
}

TEST_F(SettingsRegistryTest, RoundTripThroughTheRegistry) {
    m_app.LoadSettingsFromProfile();
    char szTemp[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathA(sizeof(szTemp), szTemp), 0u);
    std::string strFolder(szTemp);
    // GetTempPathA ends its path with a backslash, but GetCurrentDirectoryA reports a folder below
    // the root without one. The temp folder is used because loading can only enter a folder that
    // exists.
    if (!strFolder.empty() && strFolder.back() == '\\') strFolder.pop_back();
    strcpy(m_app.m_szCurrentDirectory, strFolder.c_str());
    strcpy(m_app.m_szSaveDirectory, "C:\\保存\\表");
    int n = 2;
    // The numbers start at 2, so even the on/off settings differ from 0 and 1, and a value reduced
    // to a plain flag or left at its default would show.
    for (size_t i = 0; i < kSettingCount; ++i)
        if (kSettingTable[i].kind == SettingKind::Integer) m_app.*kSettingTable[i].pnMember = n++;
    // Replaces the number from the loop, which is above the 16 slots. Slot 3 is still filled
    // below, to show that a slot at the count is not written.
    m_app.m_nPutSizeCount = 3;
    m_app.m_strTargetFileDirectory = "C:\\targets";
    m_app.m_strBatchSaveDirectory = "C:\\batch out";
    m_app.m_strSaveFilenamePlus = "_切り出し";
    for (int i = 0; i < 4; ++i) m_app.m_strPutSize[i] = "slot" + std::to_string(i) + ";0,0,1,1";
    m_app.SaveSettingsToProfile();

    EXPECT_EQ(Read("PutSizeCount").dwValue, 3u);
    EXPECT_EQ(Read("PutSize02").strValue, "slot2;0,0,1,1");
    EXPECT_FALSE(Read("PutSize03").bFound);  // at the count: not written
    EXPECT_EQ(Read("SaveDirectory").strValue, "C:\\保存\\表");

    ::SetCurrentDirectoryA("C:\\");
    // A second application object holds nothing from the first, so what it loads can only come
    // from the registry. The process folder was moved away just before, so finding it changed
    // below proves that loading did it.
    CBMPSkivApp b;
    b.SetRegistryKey(kTestRegistryKey);
    b.LoadSettingsFromProfile();
    EXPECT_STREQ(b.m_szCurrentDirectory, m_app.m_szCurrentDirectory);
    EXPECT_STREQ(b.m_szSaveDirectory, m_app.m_szSaveDirectory);
    for (size_t i = 0; i < kSettingCount; ++i) {
        const SettingEntry& e = kSettingTable[i];
        SCOPED_TRACE(e.pszName);
        if (e.kind == SettingKind::Integer) {
            EXPECT_EQ(b.*e.pnMember, m_app.*e.pnMember);
        } else if (e.kind == SettingKind::String) {
            EXPECT_EQ(b.*e.pstrMember, m_app.*e.pstrMember);
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.m_strPutSize[i], m_app.m_strPutSize[i]);
    EXPECT_EQ(b.m_strPutSize[3], "");

    // Loading made the stored working folder current.
    char szNow[MAX_PATH + 1];
    ::GetCurrentDirectoryA(sizeof(szNow), szNow);
    // Windows folder names ignore case, so the comparison does too.
    EXPECT_EQ(_stricmp(szNow, strFolder.c_str()), 0) << szNow;
}

TEST_F(SettingsRegistryTest, SlotsBelowTheCountOnlyAndDefaultsForMissingOnes) {
    // Slots 0 and 1 lie below the count, but only slot 0 is stored; slots 2 and 5 are leftovers
    // above it.
    WriteDword("PutSizeCount", 2);
    WriteSz("PutSize00", "a;1,2,3,4");
    WriteSz("PutSize02", "old;0,0,9,9");
    WriteSz("PutSize05", "older;0,0,9,9");
    m_app.LoadSettingsFromProfile();
    EXPECT_EQ(m_app.m_nPutSizeCount, 2);
    EXPECT_EQ(m_app.m_strPutSize[0], "a;1,2,3,4");
    EXPECT_EQ(m_app.m_strPutSize[1], "640 x 480 : (0, 0) - (639, 479);0,0,640,480");
    EXPECT_EQ(m_app.m_strPutSize[2], "");
    m_app.SaveSettingsToProfile();
    // The default that filled the gap is written back like any other slot, so after this save slot
    // 1 exists.
    EXPECT_EQ(Read("PutSize01").strValue, "640 x 480 : (0, 0) - (639, 479);0,0,640,480");
    EXPECT_EQ(Read("PutSize02").strValue, "old;0,0,9,9");  // neither written nor removed
    EXPECT_EQ(Read("PutSize05").strValue, "older;0,0,9,9");
}

TEST_F(SettingsRegistryTest, OutOfRangeCountAndOverlongFolderAndWrongKinds) {
    WriteDword("PutSizeCount", 0xFFFFFFFFu);  // -1
    // 300 characters exceed the 260 that the folder buffer can take, so the setting loads as
    // empty.
    WriteSz("CurrentDirectory", std::string(300, 'x').c_str());
    WriteSz("ToolBar", "0");                         // a string where a number belongs: the default
    WriteDword("SaveFilenamePlus", 5);               // a number where a string belongs: the default
    WriteDword("ColorPointTolerance", 0xFFFFFFFFu);  // -1
    WriteDword("ImageEqualTolerance", 1000);
    m_app.LoadSettingsFromProfile();
    // The registry holds the bits of -1, and loading reads them as a signed number: it becomes 0,
    // not 255 as a large unsigned value would.
    EXPECT_EQ(m_app.m_nColorPointTolerance, 0);
    EXPECT_EQ(m_app.m_nImageEqualTolerance, 255);
    EXPECT_EQ(m_app.m_nPutSizeCount, 0);
    EXPECT_STREQ(m_app.m_szCurrentDirectory, "");
    EXPECT_EQ(m_app.m_bToolBar, 1);
    EXPECT_EQ(m_app.m_strSaveFilenamePlus, "");

    WriteDword("PutSizeCount", 40);
    // Loads again into the same object, so the count of 0 from before must be replaced. No slot is
    // stored, and the last one, 15, gets the default text.
    m_app.LoadSettingsFromProfile();
    EXPECT_EQ(m_app.m_nPutSizeCount, 16);
    EXPECT_EQ(m_app.m_strPutSize[15], kPutSizeDefault);
}

TEST_F(SettingsRegistryTest, MissingWorkingFolderKeepsItsTextAndTheProcessFolder) {
    ::SetCurrentDirectoryA("C:\\");
    WriteSz("CurrentDirectory", "C:\\no such folder here");
    // Entering the folder fails, but the text is kept, so a folder that is away for a while is not
    // lost from the settings.
    m_app.LoadSettingsFromProfile();
    EXPECT_STREQ(m_app.m_szCurrentDirectory, "C:\\no such folder here");
    char szNow[MAX_PATH + 1];
    ::GetCurrentDirectoryA(sizeof(szNow), szNow);
    EXPECT_STREQ(szNow, "C:\\");
}

TEST_F(SettingsRegistryTest, NothingIsWrittenAtExitBeforeStartUpCompleted) {
    // Loading by itself must not create the section key, or the check that it cannot be opened
    // would fail.
    m_app.LoadSettingsFromProfile();
    ASSERT_FALSE(m_app.m_bInitialized);
    m_app.ExitInstance();
    EXPECT_FALSE(Read("ToolBar").bFound);
    HKEY hKey;
    EXPECT_NE(::RegOpenKeyExA(HKEY_CURRENT_USER, m_strKey.c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);

    // The same object leaves again with the flag set and now saves, which shows that the flag
    // alone decides whether ExitInstance writes. Without it, a start that broke off could
    // overwrite stored settings.
    m_app.m_bInitialized = TRUE;
    m_app.ExitInstance();
    EXPECT_TRUE(Read("ToolBar").bFound);
    EXPECT_TRUE(Read("PutSizeCount").bFound);
}
