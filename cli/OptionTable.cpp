/*
 * Reads arguments by a table of COption entries and formats the same entries as usage and help
 * text. ParseOptions finds the entry for an argument, has ReadValue convert and check the value by
 * the entry's kind, passes the result to the entry's setter, and then records the name in
 * CGivenOptions. The error texts take their ranges and choices from the entry too, so a changed
 * limit shows in the check, the message and the help at once.
 */
#include "cli/OptionTable.h"

#include <cstring>

#include "cli/Arguments.h"
#include "core/Mbcs.h"

// Compares the text, not the pointer, so a caller may ask with its own literal such as "--rect".
// The name must be written in full with its dashes.
bool CGivenOptions::Has(const char* pszName) const {
    for (const std::string& strName : m_names)
        if (strName == pszName) return true;
    return false;
}

void CGivenOptions::Add(const char* pszName) {
    // Keeps a repeated option to one entry.
    if (!Has(pszName)) m_names.push_back(pszName);
}

std::string OptionValueName(const COption& option) {
    // An entry without a value name gives an empty string, because building a std::string from a
    // null pointer is undefined.
    if (option.nValue != EOptionValue::kChoice) return option.pszValueName ? option.pszValueName : "";
    std::string strName;
    for (const char* const* pp = option.ppszChoices; *pp; ++pp)
        strName += (strName.empty() ? "" : "|") + std::string(*pp);
    return strName;
}

std::string OptionSynopsis(const COption& option) {
    if (option.nValue == EOptionValue::kNone) return option.pszName;
    return std::string(option.pszName) + " " + OptionValueName(option);
}

namespace {

// Only the whole name matches, case included; abbreviations are not recognised.
const COption* FindOption(const COption* pOptions, size_t nOptions, const std::string& strName) {
    for (size_t i = 0; i < nOptions; ++i)
        if (strName == pOptions[i].pszName) return &pOptions[i];
    return nullptr;
}

// "a corner from 0 to 3"
std::string RangeText(const COption& option) {
    // A kNumber entry must have a noun, as it is used here without a null test.
    return std::string(option.pszNoun) + " from " + std::to_string(option.nMin) + " to " + std::to_string(option.nMax);
}

// "bmp or png", "ask, all or never"
std::string ChoicesText(const COption& option) {
    std::string strText;
    for (const char* const* pp = option.ppszChoices; *pp; ++pp) {
        // pp[1] is null at the last choice, which turns the comma into "or": for ask, all, never
        // the separators are ", " and " or ".
        if (pp != option.ppszChoices) strText += pp[1] ? ", " : " or ";
        strText += *pp;
    }
    return strText;
}

// The value read by the option's kind; false with the problem.
bool ReadValue(const COption& option, const char* pszText, COptionArg& arg, std::string& strProblem) {
    // Points at the caller's text without copying it, so a setter that keeps the value must copy
    // it.
    arg.pszText = pszText;
    switch (option.nValue) {
    case EOptionValue::kNone:
    case EOptionValue::kText: return true;
    case EOptionValue::kNumber:
        // Both ends of the range are allowed. The number is compared only if the whole text was
        // read as one.
        if (ParseWholeIntArgument(pszText, arg.nNumber) && arg.nNumber >= option.nMin && arg.nNumber <= option.nMax)
            return true;
        strProblem = "expects " + RangeText(option);
        return false;
    case EOptionValue::kRect:
        if (ParseRectArgument(pszText, arg.rc)) return true;
        strProblem = "expects " + std::string(option.pszValueName) + " with R greater than L and B greater than T";
        return false;
    case EOptionValue::kChoice:
        // Case is ignored, and the result is the position in the list, so "PNG" among bmp and png
        // gives 1.
        for (const char* const* pp = option.ppszChoices; *pp; ++pp)
            if (CompareNoCaseAscii(pszText, *pp) == 0) {
                arg.nNumber = static_cast<int32_t>(pp - option.ppszChoices);
                return true;
            }
        strProblem = "expects " + ChoicesText(option);
        return false;
    }
    return false;
}

}  // namespace

std::string ExpandOptionSynopses(const COption* pOptions, size_t nOptions, const char* pszTemplate) {
    std::string strText;
    for (const char* p = pszTemplate; *p;) {
        // A "{" without a closing "}", or with a name not in the table, is copied like any other
        // character.
        const char* pEnd = *p == '{' ? std::strchr(p, '}') : nullptr;
        const COption* pOption = pEnd ? FindOption(pOptions, nOptions, std::string(p + 1, pEnd)) : nullptr;
        if (pOption) {
            strText += OptionSynopsis(*pOption);
            p = pEnd + 1;
        } else {
            strText += *p++;
        }
    }
    return strText;
}

std::string OptionList(const COption* pOptions, size_t nOptions, unsigned nMode) {
    constexpr size_t kColumn = 24;  // where the help begins
    constexpr size_t kWidth = 79;   // of a line, which breaks between words
    std::string strList;
    for (size_t i = 0; i < nOptions; ++i) {
        const COption& option = pOptions[i];
        // An entry without help text, such as --batch, is accepted by the parser but not listed.
        if (!(option.nModes & nMode) || !option.pszHelp) continue;
        std::string strHelp = option.pszHelp;
        if (option.nValue == EOptionValue::kNumber)
            strHelp = std::to_string(option.nMin) + " to " + std::to_string(option.nMax) + ": " + strHelp;
        std::string strLine = "  " + OptionSynopsis(option);
        // At least two blanks must separate synopsis and help. "  --overwrite ask|all|never" has
        // 27 characters, so it gets a line of its own and the help starts on the next.
        if (strLine.size() + 2 > kColumn) {
            strList += strLine + "\n";
            strLine.clear();
        }
        strLine.resize(kColumn, ' ');
        size_t nFrom = 0;
        while (nFrom < strHelp.size()) {
            size_t nEnd = strHelp.size();
            if (strLine.size() + (nEnd - nFrom) > kWidth) {
                // 79 - 24 leaves 55 characters for help. The search may hit a blank just behind
                // them, since the blank itself is not printed.
                const size_t nSpace = strHelp.rfind(' ', nFrom + (kWidth - strLine.size()));
                // Without a blank to break at, the rest stays on one line that is too long, and no
                // word is cut.
                if (nSpace != std::string::npos && nSpace > nFrom) nEnd = nSpace;
            }
            strLine += strHelp.substr(nFrom, nEnd - nFrom);
            strList += strLine + "\n";
            strLine.assign(kColumn, ' ');
            // Skips the blank at the break, so the next line begins with a word.
            nFrom = nEnd < strHelp.size() ? nEnd + 1 : nEnd;
        }
    }
    return strList;
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // After "--" everything is a file name, even "--help".
        if (std::strcmp(argv[i], "--") == 0) break;
        // Looks at each argument by itself, so a "--help" standing where another option's value
        // belongs also counts.
        if (std::strcmp(argv[i], "--help") == 0 || std::strncmp(argv[i], "--help=", 7) == 0) return true;
    }
    return false;
}

bool ParseOptions(const COption* pOptions, size_t nOptions, unsigned nMode, const char* pszOtherMode, int argc,
                  char** argv, CCommandLine& cmd, CGivenOptions& given, std::vector<std::string>& positional,
                  std::string& strError) {
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        // A lone "-" is a file argument, and options may stand before, between or after files. Any
        // other argument starting with "-" is taken as an option.
        if (bOptionsEnd || pszArg[0] != '-' || std::strcmp(pszArg, "-") == 0) {
            positional.push_back(pszArg);
            continue;
        }
        if (std::strcmp(pszArg, "--") == 0) {
            bOptionsEnd = true;
            continue;
        }
        // "--name=value" is "--name value".
        const char* pszEquals = std::strchr(pszArg, '=');
        // Split at the first "=", so the value may contain more: "--out=a=b" gives --out the value
        // "a=b".
        const std::string strName = pszEquals ? std::string(pszArg, pszEquals) : std::string(pszArg);
        const COption* pOption = FindOption(pOptions, nOptions, strName);
        auto fail = [&](const std::string& strProblem) {
            strError = strName + ": " + strProblem;
            return false;
        };
        if (!pOption) return fail("unknown option");
        if (!(pOption->nModes & nMode)) return fail(pszOtherMode);
        // Stays an empty string for options without a value, so that arg.pszText is not null in a
        // setter.
        const char* pszValue = "";
        if (pOption->nValue == EOptionValue::kNone) {
            if (pszEquals) return fail("takes no value");
        } else if (pszEquals) {
            pszValue = pszEquals + 1;
        } else {
            if (i + 1 >= argc) return fail("needs a value");
            // The next argument is taken whatever it looks like, so "--suffix -x" sets "-x"; the
            // increment keeps it from being read again as an option.
            pszValue = argv[++i];
        }
        COptionArg arg;
        std::string strProblem;
        if (!ReadValue(*pOption, pszValue, arg, strProblem)) return fail(strProblem);
        // An entry without a setter is only recorded as given.
        if (pOption->pfnSet && !pOption->pfnSet(cmd, arg, strProblem)) return fail(strProblem);
        // Recorded last, so Has is true only for options whose value and setter both succeeded.
        given.Add(pOption->pszName);
    }
    return true;
}
