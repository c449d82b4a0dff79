// Folder navigation through the real ANSI functions on code page 932: folder and
// file names whose trail byte is "\".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include <gtest/gtest.h>

#include "CoreTempDir.h"
#include "PngFixture.h"
#include "TestWatchdog.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"
#include "formats/Dib.h"

namespace {

#define HYO "\x95\x5C"  // 表
#define SO "\x83\x5C"   // ソ
#define NO "\x94\x5C"   // 能

bool Touch(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

TEST(FolderListingCp932, StepsThroughADoubleByteFolder) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    char szFull[MAX_PATH];
    ASSERT_NE(GetFullPathNameA(dir.Dir().c_str(), MAX_PATH, szFull, nullptr), 0u);
    std::string base = szFull;
    if (base.back() != '\\') base += '\\';
    const std::string folder = base + HYO;
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        // Under Wine on a host without a Japanese locale the host file system
        // cannot take the name; nothing of ours is tested then.
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        GTEST_SKIP() << "the file system does not take double-byte names here";
    }
    for (const char* name : {SO ".bmp", NO ".PNG", "a.bmp", "readme.txt"})
        ASSERT_TRUE(Touch(JoinFolderPath(folder, name))) << name;

    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    const auto names = BuildNameList(entries, FilterPatternText(BuildOpenFilter({}), 1));
    const std::vector<std::string> expected = {"a.bmp", SO ".bmp", NO ".PNG"};
    ASSERT_EQ(names, expected);

    const CNavigationChoice ch = ChooseNeighbour(names, JoinFolderPath(folder, SO ".bmp"), true);
    ASSERT_EQ(ch.nOutcome, CNavigationChoice::kOpen);
    const std::string target = JoinFolderPath(folder, names[ch.nTarget]);
    EXPECT_EQ(target, folder + "\\" NO ".PNG");
    EXPECT_NE(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The folder of a fresh temporary folder as a full path, without the final "\\".
std::string FullFolder(const skivtest::CTempDir& dir) {
    char szFull[MAX_PATH];
    if (GetFullPathNameA(dir.Dir().c_str(), MAX_PATH, szFull, nullptr) == 0) return std::string();
    std::string s = szFull;
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

bool WriteWide(const std::wstring& strPath, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const bool bOk = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    return CloseHandle(h) && bOk;
}

std::wstring Wide(const std::string& s) {
    std::wstring w(s.size() + 1, L'\0');
    w.resize(MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size())) - 1);
    return w;
}

// The ANSI listing gives a best-fit stand-in for é (e.png) under code page 932,
// which would be e.png listed twice; the listing tells such a name as lost instead,
// and a step never reaches it.
TEST(FolderListingCp932, ANameTheCodePageCannotHoldIsToldAsLost) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string folder = FullFolder(dir);
    ASSERT_TRUE(WriteWide(Wide(folder) + L"\\e.png", {'b', 'l', 'u', 'e'}));
    ASSERT_TRUE(WriteWide(Wide(folder) + L"\\\u00e9.png", {'r', 'e', 'd'}));
    ASSERT_TRUE(WriteWide(Wide(folder) + L"\\\u00e9", {'r', 'e', 'd'}));
    ASSERT_TRUE(CreateDirectoryW((Wide(folder) + L"\\d\u00e9j\u00e0").c_str(), nullptr));
    ASSERT_TRUE(WriteWide(Wide(folder) + L"\\\u8868.png", {'h', 'y', 'o'}));  // 表: in the code page

    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    std::map<std::string, int> lost, kept;
    for (const CFolderEntry& e : entries) {
        if (e.strName == "." || e.strName == "..") continue;
        (e.nNameProblem != ENameProblem::kNone ? lost : kept)[e.strName] += 1;
    }
    EXPECT_EQ(kept, (std::map<std::string, int>{{"e.png", 1}, {HYO ".png", 1}}));
    EXPECT_EQ(lost, (std::map<std::string, int>{{"?.png", 1}, {"?", 1}, {"d?j?", 1}}));
    for (const CFolderEntry& e : entries)
        if (e.nNameProblem != ENameProblem::kNone)
            EXPECT_EQ(UseOfFolderEntry(e), e.bFolder ? FolderEntryUse::kSkip : FolderEntryUse::kNameLost);
    EXPECT_EQ(BuildNameList(entries, "*.*;"), (std::vector<std::string>{"e.png", HYO ".png"}));
}

// Names that Windows takes for devices (Wine's host folder can hold them): the
// listing never offers them, and reading one fails at once instead of opening a
// serial port (whose read can wait for ever: the whole-process check in
// tests/cli/skivcrop_files_test.sh has the time limit for that).
// Files made and removed through the "\\?\" form, which takes no name for a
// device: removing the folder with the plain names would open the devices.
class CDeviceNamedFiles {
public:
    CDeviceNamedFiles(const std::string& strFolder, std::initializer_list<const wchar_t*> names)
        : m_strPrefix(L"\\\\?\\" + Wide(strFolder) + L"\\"), m_names(names) {}
    ~CDeviceNamedFiles() {
        for (const wchar_t* pszName : m_names) DeleteFileW((m_strPrefix + pszName).c_str());
    }
    bool Write(const std::vector<uint8_t>& bytes) const {
        for (const wchar_t* pszName : m_names)
            if (!WriteWide(m_strPrefix + pszName, bytes)) return false;
        return true;
    }

private:
    std::wstring m_strPrefix;
    std::vector<const wchar_t*> m_names;
};

TEST(FolderListing, DeviceNamesAreNoFiles) {
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string folder = FullFolder(dir);
    const CDeviceNamedFiles files(folder, {L"a.bmp", L"com1.bmp", L"AUX.png", L"nul.bmp", L"lpt1"});
    ASSERT_TRUE(files.Write(skivtest::MakeBmp(4, 3, 24)));
    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    std::vector<std::string> special;
    for (const CFolderEntry& e : entries)
        if (e.bSpecial) special.push_back(e.strName);
    std::sort(special.begin(), special.end());
    EXPECT_EQ(special, (std::vector<std::string>{"AUX.png", "com1.bmp", "lpt1", "nul.bmp"}));
    EXPECT_EQ(BuildNameList(entries, "*.*;"), std::vector<std::string>{"a.bmp"});

    // Read, each fails at once and never waits on the device. Here COM1 is the
    // prefix's serial port, which fails to load whether the name is refused or
    // opened: that the name is refused before anything is opened is checked by
    // tests/cli/skivcrop_files_test.sh, where COM1 reads as a picture. Should a
    // read hang on the device, the watchdog ends the test program as failed
    // rather than leave it hanging.
    {
        const skivtest::CTestWatchdog watchdog;
        for (const char* pszName : {"com1.bmp", "AUX.png"}) {
            CDib dib;
            EXPECT_EQ(dib.Load(JoinFolderPath(folder, pszName).c_str()), kDibCannotOpen) << pszName;
        }
    }
    CDib dib;
    EXPECT_EQ(dib.Load(JoinFolderPath(folder, "a.bmp").c_str()), kDibOk);
}

}  // namespace
