/*
 * Checks the text behind a file dialog's type list: descriptions and patterns alternate, each
 * closed by a bar, and one more bar ends the whole. BuildOpenFilter makes that text from the
 * plug-ins' types, which PluginFileTypes gathers, and SplitFilter and FilterPatternText take it
 * apart again. Entries count from 1: all pictures, BMP, PNG, the plug-in types, then all files, so
 * the last index moves with the number of types.
 */
#include "folder/OpenFilter.h"

#include <gtest/gtest.h>

#include "formats/SusiePlugin.h"

#include "ShiftJisScope.h"

namespace {

const std::vector<CPluginFileType> kJpegGif = {{"JPEG", "*.jpg"}, {"GIF", "*.gif"}};

TEST(OpenFilter, BuiltInEntriesOnly) {
    EXPECT_EQ(BuildOpenFilter({}),
              "すべての画像ファイル|*.bmp;*.png|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|"
              "(*.*) すべてのファイル|*.*||");
    EXPECT_EQ(AllFilesFilterIndex(0), 4);
}

TEST(OpenFilter, PluginTypesJoinTheAllPicturesEntryAndGetTheirOwn) {
    EXPECT_EQ(BuildOpenFilter(kJpegGif),
              "すべての画像ファイル|*.bmp;*.png;*.jpg;*.gif|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|"
              "(*.jpg) JPEG|*.jpg|(*.gif) GIF|*.gif|(*.*) すべてのファイル|*.*||");
    EXPECT_EQ(AllFilesFilterIndex(2), 6);
}

// The last valid index is 4 plus the number of types. Anything outside 1 to that falls back to
// entry 1, not to the nearest end: 5 with no types gives 1, while 6 with two types stays.
TEST(OpenFilter, StoredIndexClamp) {
    struct Case {
        int32_t index;
        size_t types;
        int32_t result;
    } cases[] = {
        {4, 0, 4}, {5, 0, 1}, {1, 0, 1}, {6, 2, 6}, {7, 2, 1}, {0, 0, 1}, {-3, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampLoadFilterIndex(c.index, c.types), c.result) << c.index << " " << c.types;
}

// The result ends in a semicolon even for a single pattern, so every pattern in it has a
// terminator.
TEST(OpenFilter, PatternTextOfEachEntry) {
    const std::string none = BuildOpenFilter({});
    const std::string two = BuildOpenFilter(kJpegGif);
    struct Case {
        const std::string* filter;
        int32_t index;
        const char* text;
    } cases[] = {
        {&none, 1, "*.bmp;*.png;"},
        {&none, 2, "*.bmp;"},
        {&none, 3, "*.png;"},
        {&none, 4, "*.*;"},
        {&two, 1, "*.bmp;*.png;*.jpg;*.gif;"},
        {&two, 4, "*.jpg;"},
        {&two, 5, "*.gif;"},
        {&two, 6, "*.*;"},
        // Out of range: a pattern no name passes, never a read past the text.
        {&none, 5, ";"},
        {&none, 0, ";"},
        {&none, -1, ";"},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterPatternText(*c.filter, c.index), c.text) << c.index;
}

TEST(OpenFilter, BarAsTrailByteDoesNotSplitAnEntry) {
    const skivtest::CShiftJisScope shiftJis;
    // 0x83 0x7C (ポ) has "|" as its trail byte.
    const std::vector<CPluginFileType> types = {
        {"\x83\x7C"
         "format",
         "*.po"}};
    const std::string f = BuildOpenFilter(types);
    // The type follows the three built-in picture entries, so it is entry 4. A split at the trail
    // byte would shift every later field by one.
    EXPECT_EQ(FilterPatternText(f, 4), "*.po;");
    EXPECT_EQ(FilterPatternText(f, 5), "*.*;");
    const auto entries = SplitFilter(f);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].strDescription,
              "(*.po) \x83\x7C"
              "format");
}

// A pattern counts only once a bar closes it: "a|b" yields nothing for entry 1, "a|b|" yields b.
TEST(OpenFilter, UnclosedTextIsReadSafely) {
    EXPECT_EQ(FilterPatternText("a|b", 1), ";");
    EXPECT_EQ(FilterPatternText("a|b|c", 2), ";");
    EXPECT_EQ(FilterPatternText("", 1), ";");
    EXPECT_EQ(FilterPatternText("a|b|", 1), "b;");
}

// The Open filter lists the plug-ins' types in the order the plug-ins are asked
// about a file, each plug-in's types in its own order.
TEST(OpenFilter, PluginTypesInListThenPluginOrder) {
    // The plug-in without types and the null slot add no entry and do not end the walk, so GIF
    // still follows.
    CSusiePlugin jpeg, none, gif;
    jpeg.m_nTypeCount = 2;
    // Descriptions and patterns are parallel lists, one line per type, paired by position.
    jpeg.m_strDescriptions = "JPEG\nJPEG 2000\n";
    jpeg.m_strPatterns = "*.jpg;*.jpeg\n*.jp2\n";
    gif.m_nTypeCount = 1;
    gif.m_strDescriptions = "GIF\n";
    gif.m_strPatterns = "*.gif\n";
    const CSusiePlugin* list[] = {&jpeg, &none, nullptr, &gif};
    const std::vector<CPluginFileType> types = PluginFileTypes(list, 4);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].strDescription, "JPEG");
    EXPECT_EQ(types[0].strPattern, "*.jpg;*.jpeg");
    EXPECT_EQ(types[1].strDescription, "JPEG 2000");
    EXPECT_EQ(types[1].strPattern, "*.jp2");
    EXPECT_EQ(types[2].strDescription, "GIF");
    EXPECT_EQ(types[2].strPattern, "*.gif");
    // The count in use decides, not the slots behind it.
    EXPECT_EQ(PluginFileTypes(list, 1).size(), 2u);
    EXPECT_TRUE(PluginFileTypes(list, 0).empty());
    EXPECT_TRUE(PluginFileTypes(nullptr, 4).empty());
    // Semicolons inside one type's pattern do not split it into further entries.
    EXPECT_EQ(FilterPatternText(BuildOpenFilter(types), 4), "*.jpg;*.jpeg;");
}

}  // namespace
