/*
 * Checks how a step from one picture to the next in its folder is decided, on made-up entries and
 * paths rather than real folders. Entries pass through BuildNameList, which drops what is not to
 * be opened or does not match the pattern text and sorts the rest; ChooseNeighbour then looks up
 * the current path's name in that list and answers with an outcome, an index and a message.
 * Further tests cover joining folder and name, and which folder is tracked and stored when a file
 * is opened. Tests that split or join paths with double-byte characters hold a CShiftJisScope for
 * their whole body, since a trail byte can equal the backslash.
 */
#include "folder/FolderNavigation.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "folder/OpenFilter.h"
#include "ShiftJisScope.h"

namespace {

// Macros, so that they join with neighbouring literals. Each literal ends right after its last hex
// digit: written in one piece, a following letter such as "a" would be read as part of the escape.
#define HYO "\x95\x5C"  // 表, trail byte "\"
#define SO "\x83\x5C"   // ソ
#define NO "\x94\x5C"   // 能

// Keeps the given order, which the test of equal names relies on. Members after the folder flag
// keep their defaults, so tests add special entries and lost names themselves.
std::vector<CFolderEntry> Files(std::initializer_list<const char*> names) {
    std::vector<CFolderEntry> v;
    for (const char* n : names) v.push_back({n, false});
    return v;
}

// The key runs from the last dot, so "a.b.Png" gives ".png;", and a name with no dot or nothing
// after it gives ".;". In the last case 0x41 is a trail byte that equals "A": lowering it to 0x61
// would make another character, so only the "Z" may change.
TEST(FolderNavigation, ExtensionKeys) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"PIC.BMP", ".bmp;"},  {"a.b.Png", ".png;"},           {"README", ".;"}, {"x.", ".;"}, {".hidden", ".hidden;"},
        {HYO ".JPG", ".jpg;"}, {"a.\x83\x41Z", ".\x83\x41z;"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtensionKey(c.name), c.key) << c.name;
}

// The closing ";" keeps short extensions apart from longer ones: ".bm" occurs within "*.bmp;" but
// ".bm;" does not, so "a.bm" is refused. A name without an extension passes only with "*.*;" or a
// ".;" of its own.
TEST(FolderNavigation, PatternTextFilter) {
    struct Case {
        const char* pattern;
        const char* name;
        bool pass;
    } cases[] = {
        {"*.bmp;*.png;", "a.bmp", true},   {"*.bmp;*.png;", "B.BMP", true}, {"*.bmp;*.png;", "c.png", true},
        {"*.bmp;", "c.png", false},        {"*.*;", "README", true},        {"*.bmp;", "README", false},
        {"*.bmp;.;", "README", true},      {"*.jpg;", "PIC.JPG", true},     {"*.jpeg;", "a.jpe", false},
        {"*.jpg;", "a.j", false},          {"*.bmp;", "a.bm", false},       {"*.*;", "anything.xyz", true},
        {"*.bmp;*.png;", SO ".bmp", true},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternTextAccepts(c.pattern, c.name), c.pass) << c.pattern << " " << c.name;
}

// Names compare character by character, not by number, so "a10" precedes "a2". "_" (0x5F) comes
// before "a" (0x61) but after "B" (0x42), so its first place shows that letters compare as lower
// case. The lead byte 0x95 sorts last only if bytes are compared unsigned.
TEST(FolderNavigation, NameOrder) {
    auto entries = Files({"c.png", HYO ".bmp", "a10.bmp", "B.bmp", "_x.bmp", "a2.bmp", "a.bmp"});
    entries.push_back({"sub.bmp", true});  // folders never count
    const auto names = BuildNameList(entries, "*.bmp;*.png;");
    const std::vector<std::string> expected = {"_x.bmp", "a.bmp", "a10.bmp", "a2.bmp", "B.bmp", "c.png", HYO ".bmp"};
    EXPECT_EQ(names, expected);
}

TEST(FolderNavigation, WhatAStepOrABatchMakesOfAnEntry) {
    struct Case {
        // The values are, in order, the name, the folder flag, the special flag and the name
        // problem. The folder flag outranks a lost name: nobody is told of a folder that would not
        // be opened anyway.
        CFolderEntry entry;
        FolderEntryUse use;
    } cases[] = {
        {{"a.bmp"}, FolderEntryUse::kOpen},
        {{"sub.bmp", true}, FolderEntryUse::kSkip},
        {{"fifo.bmp", false, true}, FolderEntryUse::kSkip},
        {{"?.bmp", false, false, ENameProblem::kCodePage}, FolderEntryUse::kNameLost},
        {{"b.png.", false, false, ENameProblem::kTrailing}, FolderEntryUse::kNameLost},
        {{"?", true, false, ENameProblem::kCodePage}, FolderEntryUse::kSkip},  // a folder whatever its name
        // A killed run's temporaries, of this version and the earlier one.
        {{"~skv0000123400000007.tmp"}, FolderEntryUse::kSkip},
        {{"~skv0123456789ab.tmp"}, FolderEntryUse::kSkip},
        {{"~skvnotes.tmp"}, FolderEntryUse::kOpen},  // the user's
    };
    for (const Case& c : cases) EXPECT_EQ(UseOfFolderEntry(c.entry), c.use) << c.entry.strName;
}

// The pattern "*.*;" refuses nothing, so what is missing was dropped for its use alone. The
// temporaries are known by their whole name in either case, not by the extension: "a.tmp" stays.
TEST(FolderNavigation, OnlyFilesToOpenAreSteppedTo) {
    std::vector<CFolderEntry> entries = Files({"b.bmp", "~skv0123456789ab.tmp", "a.tmp", "~SKV0000000100000002.TMP"});
    entries.push_back({"c.bmp", false, true});
    entries.push_back({"?.bmp", false, false, ENameProblem::kCodePage});
    EXPECT_EQ(BuildNameList(entries, "*.*;"), (std::vector<std::string>{"a.tmp", "b.bmp"}));
}

// The first, second and fourth names are equal to the comparison, so only a stable sort gives this
// result.
TEST(FolderNavigation, EqualNamesKeepListingOrder) {
    const auto names = BuildNameList(Files({"b.bmp", "A.bmp", "a.bmp", "A.BMP"}), "*.bmp;");
    const std::vector<std::string> expected = {"A.bmp", "a.bmp", "A.BMP", "b.bmp"};
    EXPECT_EQ(names, expected);
}

// The listing's order defined one name at a time: each goes before the first
// listed name that is greater, so equal names keep the order they came in.
void InsertSortedByName(std::vector<std::string>& list, const std::string& strName) {
    // The list must already be sorted by NameLess, which holds when it is built from empty by this
    // function alone. With lower_bound a new name would land before its equals and reverse them.
    list.insert(std::upper_bound(list.begin(), list.end(), strName, NameLess), strName);
}

TEST(FolderNavigation, SortMatchesOneByOneInsertion) {
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const char* parts[] = {"a", "A", "b", "_", "1", "10", ".bmp", ".BMP", HYO, SO, "z"};
    std::vector<CFolderEntry> entries;
    for (int i = 0; i < 400; ++i) {
        std::string n;
        // Names of one to four pieces out of eleven are short enough for many to differ only in
        // case, which is where an unstable sort would show.
        for (int k = 0, len = 1 + rng() % 4; k < len; ++k) n += parts[rng() % 11];
        // The added extension lets every entry through the filter, so the two lists can differ
        // only in order.
        entries.push_back({n + ".bmp", false});
    }
    std::vector<std::string> inserted;
    for (const auto& e : entries) InsertSortedByName(inserted, e.strName);
    EXPECT_EQ(BuildNameList(entries, "*.bmp;"), inserted);
}

struct StepCase {
    const char* current;
    bool bNext;
    CNavigationChoice::Outcome outcome;
    size_t target;
    // Null means the message is not checked.
    const char* message;
};

// At either end the target is the opposite end: from "c.png", index 2, next asks to go to 0. A
// current file missing from the list gets the same targets, and only the message differs.
TEST(FolderNavigation, StepChoices) {
    const std::vector<std::string> names = {"a.bmp", "B.bmp", "c.png"};
    const StepCase cases[] = {
        {"C:\\p\\a.bmp", true, CNavigationChoice::kOpen, 1, nullptr},
        {"C:\\p\\B.bmp", true, CNavigationChoice::kOpen, 2, nullptr},
        {"C:\\p\\c.png", true, CNavigationChoice::kAskWrap, 0, kNavNoNextFile},
        {"C:\\p\\a.bmp", false, CNavigationChoice::kAskWrap, 2, kNavNoPrevFile},
        {"C:\\p\\c.png", false, CNavigationChoice::kOpen, 1, nullptr},
        {"C:\\p\\A.BMP", true, CNavigationChoice::kOpen, 1, nullptr},  // case-blind
        {"C:\\p\\gone.bmp", true, CNavigationChoice::kAskWrap, 0, kNavLostFileNext},
        {"C:\\p\\gone.bmp", false, CNavigationChoice::kAskWrap, 2, kNavLostFilePrev},
    };
    for (const auto& c : cases) {
        const CNavigationChoice ch = ChooseNeighbour(names, c.current, c.bNext);
        EXPECT_EQ(ch.nOutcome, c.outcome) << c.current;
        EXPECT_EQ(ch.nTarget, c.target) << c.current;
        if (c.message) { EXPECT_STREQ(ch.pszMessage, c.message); }
    }
}

// Spelled out here because StepChoices compares with the constants themselves and would not notice
// a changed text.
TEST(FolderNavigation, MessagesAreTheProgramsTexts) {
    EXPECT_STREQ(kNavNoNextFile, "次のファイルはありません\nディレクトリの先頭に移動します");
    EXPECT_STREQ(kNavNoPrevFile, "前のファイルはありません\nディレクトリの最後に移動します");
    EXPECT_STREQ(kNavLostFileNext, "表示中のファイルが見つかりません\nディレクトリの先頭に移動します");
    EXPECT_STREQ(kNavLostFilePrev, "表示中のファイルが見つかりません\nディレクトリの最後に移動します");
}

// With no names there is no valid index, so the outcome has to be looked at before the target is
// used.
TEST(FolderNavigation, EmptyListAsksNothing) {
    const CNavigationChoice ch = ChooseNeighbour({}, "C:\\p\\a.bmp", true);
    EXPECT_EQ(ch.nOutcome, CNavigationChoice::kNoFiles);
    EXPECT_STREQ(ch.pszMessage, "ディレクトリに画像ファイルが見つかりません");
}

// The last index is 1 - 1 = 0, the file itself, and the question is still asked.
TEST(FolderNavigation, SingleFileWraps) {
    const CNavigationChoice ch = ChooseNeighbour({"a.bmp"}, "C:\\a.bmp", false);
    EXPECT_EQ(ch.nOutcome, CNavigationChoice::kAskWrap);
    EXPECT_EQ(ch.nTarget, 0u);
    EXPECT_STREQ(ch.pszMessage, kNavNoPrevFile);
}

TEST(FolderNavigation, DoubleByteFolderAndNames) {
    const skivtest::CShiftJisScope shiftJis;
    // The current name is found after the real "\" only, never after a trail byte.
    const std::vector<std::string> names = {SO ".bmp", NO ".bmp"};
    // Cut at the last 0x5C byte, the name would be ".bmp", which is not listed, and the outcome
    // would be kAskWrap instead of kOpen.
    const CNavigationChoice ch = ChooseNeighbour(names, "C:\\" HYO "\\" SO ".bmp", true);
    EXPECT_EQ(ch.nOutcome, CNavigationChoice::kOpen);
    EXPECT_EQ(ch.nTarget, 1u);
    // A file whose name is a single 表: a path cut at its trail byte would give "".
    const CNavigationChoice ch2 = ChooseNeighbour({HYO, "x"}, "C:\\d\\" HYO, true);
    EXPECT_EQ(ch2.nOutcome, CNavigationChoice::kOpen);
    EXPECT_EQ(ch2.nTarget, 1u);
}

TEST(FolderNavigation, JoinedPaths) {
    const skivtest::CShiftJisScope shiftJis;
    EXPECT_EQ(JoinFolderPath("C:\\pics", "a.bmp"), "C:\\pics\\a.bmp");
    EXPECT_EQ(JoinFolderPath("C:\\", "a.bmp"), "C:\\a.bmp");
    // The folder ends in the byte 0x5C but not in a separator, so one must be added; without it
    // the path would name a file directly in "C:\".
    EXPECT_EQ(JoinFolderPath("C:\\" HYO, "a.bmp"), "C:\\" HYO "\\a.bmp");
    EXPECT_EQ(FolderSearchPattern("C:\\" NO), "C:\\" NO "\\*.*");
    EXPECT_EQ(FolderSearchPattern("C:\\"), "C:\\*.*");
    // Another separator: only that one counts as the folder's end.
    EXPECT_EQ(JoinFolderPath("/pics", "a.bmp", '/'), "/pics/a.bmp");
    EXPECT_EQ(JoinFolderPath("/", "a.bmp", '/'), "/a.bmp");
    EXPECT_EQ(JoinFolderPath("C:\\", "a.bmp", '/'), "C:\\/a.bmp");
}

// Filter entries count from 1. README, having no extension, appears only under entry 4.
TEST(FolderNavigation, SelectedFilterEntryDrivesTheList) {
    const std::string filter = BuildOpenFilter({});
    const auto entries = Files({"c.png", "B.bmp", "a.bmp", "README"});
    const std::vector<std::string> all = {"a.bmp", "B.bmp", "c.png"};
    const std::vector<std::string> bmp = {"a.bmp", "B.bmp"};
    const std::vector<std::string> every = {"a.bmp", "B.bmp", "c.png", "README"};
    EXPECT_EQ(BuildNameList(entries, FilterPatternText(filter, 1)), all);
    EXPECT_EQ(BuildNameList(entries, FilterPatternText(filter, 2)), bmp);
    EXPECT_EQ(BuildNameList(entries, FilterPatternText(filter, 4)), every);
}

TEST(FolderNavigation, CommandsNeedPathAndWorkingFolder) {
    EXPECT_TRUE(CanStepFolder("C:\\p\\a.bmp", "C:\\p"));
    EXPECT_FALSE(CanStepFolder("", "C:\\p"));
    EXPECT_FALSE(CanStepFolder("C:\\p\\a.bmp", ""));
}

// The folder is handed back even when the answer is false, spelled as in the path. A bare name can
// answer true with an empty folder.
TEST(FolderNavigation, FolderTracking) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* path;
        bool known;
        const char* current;
        bool change;
        const char* folder;
    } cases[] = {
        {"C:\\new\\a.bmp", true, "C:\\old", true, "C:\\new"},
        {"C:\\Pics\\a.bmp", true, "c:\\pics", false, "C:\\Pics"},  // same folder, other case
        {"C:\\new\\a.bmp", false, "", false, "C:\\new"},           // current folder unknown
        {"C:\\" HYO "\\" SO ".bmp", true, "C:\\", true, "C:\\" HYO},
        {"a.bmp", true, "C:\\old", true, ""},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that no folder left from the case before can pass.
        std::string folder;
        EXPECT_EQ(FolderToTrack(c.path, c.known, c.current, folder), c.change) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}

// What reaches the working folder setting when a file is opened with tracking.
TEST(FolderNavigation, TrackingDecidesWhatIsStored) {
    struct Case {
        const char* path;
        bool known;
        const char* current;
        // The size of the setting includes the final zero: "C:\new" has 6 characters, so it is
        // stored with 7 and not with 6.
        size_t nSetting;
        bool bMakeCurrent, bStore;
        const char* folder;
    } cases[] = {
        {"C:\\new\\a.bmp", true, "C:\\old", 261, true, true, "C:\\new"},
        // The folder is current already: stored all the same, without changing folder.
        {"C:\\Pics\\a.bmp", true, "c:\\pics", 261, false, true, "C:\\Pics"},
        // The current folder could not be read: the setting stays.
        {"C:\\new\\a.bmp", false, "", 261, false, false, "C:\\new"},
        // Too long for the setting: neither made current nor stored.
        {"C:\\new\\a.bmp", true, "C:\\old", 6, true, false, "C:\\new"},
        {"C:\\new\\a.bmp", true, "C:\\old", 7, true, true, "C:\\new"},
        // A bare name has no folder to store.
        {"a.bmp", true, "", 261, false, false, ""},
    };
    for (const auto& c : cases) {
        const CFolderTracking t = TrackOpenedFile(c.path, c.known, c.current, c.nSetting);
        EXPECT_EQ(t.bMakeCurrent, c.bMakeCurrent) << c.path << " " << c.nSetting;
        EXPECT_EQ(t.bStore, c.bStore) << c.path << " " << c.nSetting;
        EXPECT_EQ(t.strFolder, c.folder) << c.path;
    }
}

TEST(FolderNavigation, FolderSettingIsStoredWholeOrNotAtAll) {
    char buf[8] = "C:\\old";
    StoreFolderSetting(buf, "C:\\new1");  // 7 bytes and the zero fit
    EXPECT_STREQ(buf, "C:\\new1");
    // Nine characters and the zero do not fit in 8 bytes. The setting is emptied, because a
    // shortened "C:\long" would name a different folder.
    StoreFolderSetting(buf, "C:\\longer");
    EXPECT_STREQ(buf, "");
    StoreFolderSetting(buf, "");
    EXPECT_STREQ(buf, "");
}

}  // namespace
