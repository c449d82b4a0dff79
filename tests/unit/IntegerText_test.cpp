#include "core/IntegerText.h"

#include <gtest/gtest.h>

namespace {

// Every edit of every dialog is read this way: the range dialog's own fields and
// the data exchange of the others.
TEST(IntegerText, WholeTextAsADialogReadsIt) {
    struct Case {
        const char* text;
        bool bOk;
        int32_t n;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"639", true, 639},
        {" 12 ", true, 12},
        {"  42 ", true, 42},
        {"\t7\t", true, 7},
        {"-5", true, -5},
        {"+7", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"+ 1", false, 0},
        {"12a", false, 0},
        {"12x", false, 0},
        {"1 2", false, 0},
        {"\n5", false, 0},  // only spaces and tabs count as blanks in an edit
        {"5\r", false, 0},
        {"0x10", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int32_t n = 12345;
        EXPECT_EQ(ParseWholeInteger(c.text, n), c.bOk) << c.text;
        EXPECT_EQ(n, c.bOk ? c.n : 12345) << c.text;
    }
    int32_t n = 1;
    EXPECT_FALSE(ParseWholeInteger(nullptr, n));
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(kEnterIntegerMessage, "整数を入力してください。");
}

// Stored texts are read leniently: whatever follows the number is left, and a
// number beyond 32 bits is held at the nearest limit.
TEST(IntegerText, LeadingIntegerOfAStoredText) {
    struct Case {
        const char* text;
        int32_t n;
    };
    const Case cases[] = {
        {"12,34", 12},
        {" \n\t-7x", -7},
        {"+3", 3},
        {"", 0},
        {"x9", 0},
        {"-", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"123456789012345678901234567890", INT32_MAX},
        {"-123456789012345678901234567890", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.n) << c.text;
}

// The command line steps from number to number by the scan's end.
TEST(IntegerText, ScanStopsAfterTheDigits) {
    const char* psz = " -12,5";
    CIntegerScan scan = ScanInteger(psz, true);
    EXPECT_TRUE(scan.bDigits);
    EXPECT_FALSE(scan.bOverflow);
    EXPECT_EQ(scan.nValue, -12);
    EXPECT_EQ(scan.pEnd, psz + 4);

    scan = ScanInteger("-,5", true);
    EXPECT_FALSE(scan.bDigits);

    const char* pszLarge = "4294967296,0";
    scan = ScanInteger(pszLarge, true);
    EXPECT_TRUE(scan.bDigits);
    EXPECT_TRUE(scan.bOverflow);
    EXPECT_EQ(scan.pEnd, pszLarge + 10);  // every digit is passed, also beyond 32 bits

    // Only the wider set of blanks passes a line break.
    EXPECT_TRUE(ScanInteger("\n5", true).bDigits);
    EXPECT_FALSE(ScanInteger("\n5", false).bDigits);
}

}  // namespace
