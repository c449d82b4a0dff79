/*
 * Lists a real temporary folder through ListFolder, filters the entries with BuildNameList, and
 * checks that CNameList stores names unchanged.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "CoreTempDir.h"
#include "folder/FolderNavigation.h"
#include "folder/NameList.h"

namespace {

TEST(FolderListing, ListsFilesAndMarksFolders) {
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    ASSERT_TRUE(skivtest::WriteWholeFile(dir.Path("b.bmp"), {1}));
    ASSERT_TRUE(skivtest::WriteWholeFile(dir.Path("A.PNG"), {}));
    ASSERT_TRUE(skivtest::WriteWholeFile(dir.Path("README"), {}));
    ASSERT_TRUE(skivtest::MakeFolder(dir.Path("sub.bmp")));
    // Dir() ends in a separator, which is cut off here.
    const std::string folder = dir.Dir().substr(0, dir.Dir().size() - 1);

    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    std::vector<std::string> files, folders;
    for (const auto& e : entries) (e.bFolder ? folders : files).push_back(e.strName);
    // Sorting removes any dependence on listing order; capitals come first in byte order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A.PNG", "README", "b.bmp"}));
    // Searched for rather than compared whole, since a listing may also hold "." and "..".
    EXPECT_NE(std::find(folders.begin(), folders.end(), "sub.bmp"), folders.end());

    // Patterns ignore case, README matches none, and sub.bmp is left out as a folder.
    const std::vector<std::string> expected = {"A.PNG", "b.bmp"};
    EXPECT_EQ(BuildNameList(entries, "*.bmp;*.png;"), expected);
}

TEST(FolderListing, MissingFolderGivesNothing) {
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    // The old entry shows that a failed listing also empties the vector.
    std::vector<CFolderEntry> entries = {{"stale", false}};
    EXPECT_FALSE(ListFolder(dir.Path("no-such-folder"), entries));
    EXPECT_TRUE(entries.empty());
}

}  // namespace

TEST(NameList, KeepsEveryNameInOrderAndWhole) {
    CNameList list;
    EXPECT_TRUE(list.empty());
    // Empty and repeated names count as entries and must survive Trim.
    const std::vector<std::string> names = {"a.bmp", "", "long name with spaces.png", "表.bmp", "a.bmp"};
    for (const std::string& s : names) list.Add(s);
    list.Trim();
    ASSERT_EQ(list.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(list[i], names[i]) << i;
}
