// The rule every name from outside meets before the program uses it: the code
// page holds it as it is (a conversion that does not come back unchanged counts
// as lost, whatever the conversion says), and no name of the path ends in "." or
// " ". The conversions are handed in, so the rule is tried on results the system
// under test never gives: Wine's code page 932 has no character that passes the
// no-best-fit conversion and then fails the way back.
#include "core/CodePageNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ShiftJisScope.h"

namespace {

// A code page of a few characters, each with the answer a conversion could give.
class CTableCodePage : public ICodePage {
public:
    struct CEntry {
        char chAnsi;     // what the conversion makes of it
        bool bLost;      // whether the conversion says so
        wchar_t chBack;  // what the way back makes of chAnsi
    };
    std::map<wchar_t, CEntry> m_table;

    std::string ToAnsi(const std::wstring& strWide, bool& bLost) const override {
        bLost = false;
        std::string s;
        for (const wchar_t ch : strWide) {
            const auto it = m_table.find(ch);
            if (it == m_table.end()) {
                s += static_cast<char>(ch);
                continue;
            }
            s += it->second.chAnsi;
            bLost = bLost || it->second.bLost;
        }
        return s;
    }
    std::wstring ToWide(const std::string& strAnsi) const override {
        std::wstring s;
        for (const char ch : strAnsi) {
            wchar_t chWide = static_cast<unsigned char>(ch);
            for (const auto& e : m_table)
                if (e.second.chAnsi == ch) chWide = e.second.chBack;
            s += chWide;
        }
        return s;
    }
};

TEST(CodePageNames, ANameIsUsedOnlyWhenItComesBackUnchanged) {
    CTableCodePage cp;
    cp.m_table[L'\u00e9'] = {'e', false, L'e'};          // é best-fit to e, and the conversion does not say so
    cp.m_table[L'\u00b9'] = {'?', true, L'?'};           // ¹ owned up to as lost
    cp.m_table[L'\u8868'] = {'\x7f', false, L'\u8868'};  // a character the code page holds
    struct CCase {
        const wchar_t* pszWide;
        ENameProblem nProblem;
        const char* pszAnsi;
    };
    const CCase cases[] = {
        {L"e.png", ENameProblem::kNone, "e.png"},
        {L"\u00e9.png", ENameProblem::kCodePage, "e.png"},
        {L"com\u00b9.png", ENameProblem::kCodePage, "com?.png"},
        {L"\u8868.png", ENameProblem::kNone, "\x7f.png"},
        {L"", ENameProblem::kNone, ""},
    };
    for (const CCase& c : cases) {
        std::string strAnsi;
        EXPECT_EQ(AnsiNameFromWide(cp, c.pszWide, strAnsi), c.nProblem) << c.pszAnsi;
        EXPECT_EQ(strAnsi, c.pszAnsi);
    }
    // A name in the code page already: the way there and back must give it again.
    CTableCodePage broken;
    broken.m_table[L'\u30fb'] = {'\x81', false, L'\u30fb'};
    EXPECT_EQ(CheckAnsiName(broken, "a.png"), ENameProblem::kNone);
    // "\x81" alone comes back as the code page's "・" (here "\x81"), "\x82" not at all.
    broken.m_table[L'\u0082'] = {'?', true, L'?'};
    EXPECT_EQ(CheckAnsiName(broken, "\x82.png"), ENameProblem::kCodePage);
    broken.m_table[L'\u0083'] = {'\x84', false, L'\u0084'};
    EXPECT_EQ(CheckAnsiName(broken, "\x83.png"), ENameProblem::kCodePage);
}

TEST(CodePageNames, ANameEndingInADotOrASpaceIsTold) {
    const skivtest::CShiftJisScope shiftJis;
    struct CCase {
        const char* pszPath;
        bool bTrailing;
    };
    const CCase cases[] = {
        {"b.png", false},
        {"b.png.", true},
        {"b.png ", true},
        {"src\\b.png.", true},
        {"src/b.png.", true},
        {"src.\\b.png", true},
        {"src \\b.png", true},
        {"src\\ b.png", false},
        {".\\b.png", false},
        {"..\\b.png", false},
        {"a\\..\\b.png", false},
        {"C:\\x\\", false},
        {"C:\\", false},
        {"...", true},
        {"", false},
        {"\x95\x5c\\b.png", false},  // 表: its trail byte is no "\" that ends a name
        {"\x95\x5c.", true},
        {"\x83\x5c ", true},  // ソ and a space
        {"\x83\x5c", false},
    };
    for (const CCase& c : cases) EXPECT_EQ(PathHasTrailingDotOrSpace(c.pszPath), c.bTrailing) << c.pszPath;
    EXPECT_STREQ(NameProblemMessage(ENameProblem::kCodePage), "ファイル名に表せない文字が含まれています");
    EXPECT_STREQ(NameProblemMessage(ENameProblem::kTrailing), "ファイル名の末尾がピリオドか空白です");
    EXPECT_STREQ(NameProblemMessage(ENameProblem::kNone), "");
}

}  // namespace
