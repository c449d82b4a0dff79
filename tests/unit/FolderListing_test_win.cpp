// Folder navigation through the real ANSI functions on code page 932: folder and
// file names whose trail byte is "\".
#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "CoreTempDir.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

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

}  // namespace
