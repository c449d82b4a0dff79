// skivcrop's command line as its one table of options describes it: each
// option's value after "=" is the value after a blank, a number is held to its
// range with a message built from that range, and the usage lines and the help
// name every option of their mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "core/Margins.h"

namespace {

// argv for ParseCommandLine: the program's name and the arguments.
class CArgs {
public:
    explicit CArgs(const std::vector<std::string>& args) : m_args(args) {
        m_args.insert(m_args.begin(), "skivcrop");
        for (std::string& s : m_args) m_argv.push_back(&s[0]);
        m_argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(m_args.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

struct CParsed {
    EParseResult nResult;
    std::string strError;
    std::string strFields;  // what the fields hold, for comparing two parses
};

CParsed Parse(ECommandMode nMode, const std::vector<std::string>& args) {
    CArgs a(args);
    CCommandLine cmd;
    CParsed p;
    p.nResult = ParseCommandLine(nMode, a.argc(), a.argv(), cmd, p.strError);
    const CBatchOptions& o = cmd.request.options;
    const CRect& rc = o.rcSelection;
    p.strFields = std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
                  std::to_string(rc.bottom) + " out=" + o.strSaveFolder + " folder=" + cmd.request.strTargetFolder +
                  " kind=" + cmd.request.strPatternText + " from=" + cmd.strFilesFrom + " suffix=" + o.strSuffix +
                  " format=" + std::to_string(static_cast<int>(o.nFormat)) + " trim=" + std::to_string(o.nColorPoint) +
                  "/" + std::to_string(o.bExcludeMargins) + " tt=" + std::to_string(o.nMarginTolerance) +
                  " like=" + cmd.strLike + " st=" + std::to_string(o.conditions.nTolerance) +
                  " ow=" + std::to_string(static_cast<int>(cmd.nOverwrite)) + " jobs=" + std::to_string(cmd.nJobs);
    for (const std::string& f : cmd.request.files) p.strFields += " [" + f + "]";
    return p;
}

// A value each option takes.
std::string GoodValue(const COption& option) {
    switch (option.nValue) {
    case EOptionValue::kNumber: return std::to_string(option.nMax);
    case EOptionValue::kRect: return "1,2,30,40";
    case EOptionValue::kChoice: return option.ppszChoices[1] ? option.ppszChoices[1] : option.ppszChoices[0];
    case EOptionValue::kText: return std::string(option.pszName) == "--kind" ? "*.png;*.BMP" : "x";
    case EOptionValue::kNone: break;
    }
    return "";
}

// A command line of the mode that every option can join: a crop of one file, or
// a batch run over a folder with the conditions, so that each option's own
// requirements are met.
std::vector<std::string> Base(ECommandMode nMode) {
    if (nMode == ECommandMode::kFile) return {"--trim", "0", "in.bmp", "out.png"};
    return {"--batch", "--rect", "0,0,8,8",      "--out",       "o",           "--folder", "f",
            "--like",  "l.bmp",  "--same-depth", "--same-size", "--same-ring", "--trim",   "1"};
}

// Every option of each mode whose value is of a kind that keep() takes, with the mode.
template <class Keep>
std::vector<std::pair<ECommandMode, const COption*>> OptionsOfModes(Keep keep) {
    size_t n = 0;
    const COption* pOptions = CommandLineOptions(n);
    std::vector<std::pair<ECommandMode, const COption*>> out;
    for (ECommandMode nMode : {ECommandMode::kFile, ECommandMode::kBatch})
        for (size_t i = 0; i < n; ++i)
            if ((pOptions[i].nModes & static_cast<unsigned>(nMode)) && keep(pOptions[i]))
                out.emplace_back(nMode, &pOptions[i]);
    return out;
}

TEST(CommandLine, AValueAfterAnEqualsSignIsTheValueAfterABlank) {
    const auto valued = OptionsOfModes([](const COption& o) { return o.nValue != EOptionValue::kNone; });
    for (const auto& [nMode, pOption] : valued) {
        const COption& option = *pOption;
        // --files-from would meet the folder of the batch base: its own base.
        std::vector<std::string> base = Base(nMode);
        if (std::string(option.pszName) == "--files-from") base.erase(base.begin() + 5, base.begin() + 7);
        std::vector<std::string> blank = base, equals = base;
        blank.push_back(option.pszName);
        blank.push_back(GoodValue(option));
        equals.push_back(std::string(option.pszName) + "=" + GoodValue(option));
        const CParsed a = Parse(nMode, blank), b = Parse(nMode, equals);
        SCOPED_TRACE(option.pszName);
        EXPECT_EQ(a.nResult, EParseResult::kRun) << a.strError;
        EXPECT_EQ(b.nResult, EParseResult::kRun) << b.strError;
        EXPECT_EQ(a.strFields, b.strFields);
    }
    EXPECT_EQ(valued.size(), 4u + 13u);  // the options with a value of each mode
    // A value may itself hold "=", and may be empty after it.
    EXPECT_EQ(Parse(ECommandMode::kBatch, {"--batch", "--rect=0,0,8,8", "--out=a=b", "x.bmp"}).strFields,
              Parse(ECommandMode::kBatch, {"--batch", "--rect", "0,0,8,8", "--out", "a=b", "x.bmp"}).strFields);
    EXPECT_EQ(Parse(ECommandMode::kBatch, {"--batch", "--rect=0,0,8,8", "--like=", "x.bmp"}).strError,
              "--like: needs a picture");
}

// Every number is held to the range its row gives, with that range in the
// message; the tolerances' range is the comparison's own.
TEST(CommandLine, NumbersAreHeldToTheirRangesWithTheRangeInTheMessage) {
    const auto numbers = OptionsOfModes([](const COption& o) { return o.nValue == EOptionValue::kNumber; });
    // The mode's base with the option and a value.
    auto parse = [](ECommandMode nMode, const COption& option, int64_t v) {
        std::vector<std::string> args = Base(nMode);
        args.push_back(option.pszName);
        args.push_back(std::to_string(v));
        return Parse(nMode, args);
    };
    for (const auto& [nMode, pOption] : numbers) {
        const COption& option = *pOption;
        SCOPED_TRACE(option.pszName);
        const std::string strWant = std::string(option.pszName) + ": expects " + option.pszNoun + " from " +
                                    std::to_string(option.nMin) + " to " + std::to_string(option.nMax);
        for (int64_t v : {int64_t{option.nMin} - 1, int64_t{option.nMax} + 1}) {
            const CParsed p = parse(nMode, option, v);
            EXPECT_EQ(p.nResult, EParseResult::kUsageError) << v;
            EXPECT_EQ(p.strError, strWant) << v;
        }
        for (int64_t v : {option.nMin, option.nMax})
            EXPECT_EQ(parse(nMode, option, v).nResult, EParseResult::kRun) << v;
        const std::string strName = option.pszName;
        if (strName == "--trim-tolerance" || strName == "--same-tolerance") {
            EXPECT_EQ(option.nMin, kMinColorTolerance);
            EXPECT_EQ(option.nMax, kMaxColorTolerance);
        }
    }
    EXPECT_EQ(numbers.size(), 2u + 4u);  // --trim and --trim-tolerance in both modes, --same-tolerance and --jobs
}

TEST(CommandLine, UsageErrorsNameTheOptionAndWhatIsWrong) {
    const struct {
        ECommandMode nMode;
        std::vector<std::string> args;
        const char* pszError;
    } cases[] = {
        {ECommandMode::kFile, {"--dry-run", "a.bmp", "b.bmp"}, "--dry-run: needs --batch"},
        {ECommandMode::kBatch, {"--batch", "--info", "a.bmp"}, "--info: is not an option of --batch"},
        {ECommandMode::kBatch, {"--batch", "--dry-run=1"}, "--dry-run: takes no value"},
        {ECommandMode::kBatch, {"--batch", "--rect"}, "--rect: needs a value"},
        {ECommandMode::kBatch, {"--batch", "--colour", "1"}, "--colour: unknown option"},
        {ECommandMode::kBatch, {"--batch", "--format=gif"}, "--format: expects bmp or png"},
        {ECommandMode::kBatch, {"--batch", "--overwrite", "sometimes"}, "--overwrite: expects ask, all or never"},
        {ECommandMode::kBatch, {"--batch", "--out", "o", "a.bmp"}, "--rect: the rectangle to crop is required"},
        {ECommandMode::kFile, {"a.bmp", "b.PNG", "--format=BMP"}, ""},
        {ECommandMode::kFile,
         {"a.bmp", "b.tif"},
         "OUTPUT: b.tif: the extension .tif is neither .bmp nor .png (or give --format bmp|png)"},
        {ECommandMode::kFile,
         {"a.bmp", "dir.png/b"},
         "OUTPUT: dir.png/b: has no extension .bmp or .png (or give --format bmp|png)"},
        {ECommandMode::kFile, {"--trim-tolerance", "3", "a.bmp", "b.bmp"}, "--trim-tolerance: needs --trim"},
        {ECommandMode::kFile, {"--", "--trim", "b.bmp"}, ""},  // a file named --trim
    };
    for (const auto& c : cases) {
        const CParsed p = Parse(c.nMode, c.args);
        EXPECT_EQ(p.strError, c.pszError) << c.args.back();
        EXPECT_EQ(p.nResult, *c.pszError ? EParseResult::kUsageError : EParseResult::kRun) << c.args.back();
    }
    // The format follows OUTPUT's extension in either letter case unless --format is given.
    EXPECT_NE(Parse(ECommandMode::kFile, {"a.bmp", "b.PNG"}).strFields.find("format=1"), std::string::npos);
    EXPECT_NE(Parse(ECommandMode::kFile, {"--format", "bmp", "a.bmp", "b.png"}).strFields.find("format=0"),
              std::string::npos);
}

// The usage lines show every option of their mode, with its value as the table
// names it, and the help lists each with its range.
TEST(CommandLine, UsageAndHelpNameEveryOptionOfTheirMode) {
    for (ECommandMode nMode : {ECommandMode::kFile, ECommandMode::kBatch}) {
        const std::string strUsage = UsageText(nMode), strHelp = HelpText(nMode);
        EXPECT_EQ(strUsage.find('{'), std::string::npos) << strUsage;
        EXPECT_EQ(strHelp.compare(0, strUsage.size(), strUsage), 0);
        for (const auto& [nOptionMode, pOption] :
             OptionsOfModes([](const COption& o) { return o.pszHelp != nullptr; })) {
            const COption& option = *pOption;
            if (nOptionMode != nMode) continue;
            const std::string strSynopsis = OptionSynopsis(option);
            SCOPED_TRACE(strSynopsis);
            if (std::string(option.pszName) != "--help") EXPECT_NE(strUsage.find(strSynopsis), std::string::npos);
            EXPECT_NE(strHelp.find("  " + strSynopsis), std::string::npos);
            if (option.nValue == EOptionValue::kNumber)
                EXPECT_NE(strHelp.find(std::to_string(option.nMin) + " to " + std::to_string(option.nMax)),
                          std::string::npos);
        }
        // No line of the list of options is wider than a terminal's 80 columns.
        size_t nFrom = strHelp.find("\noptions:\n");
        ASSERT_NE(nFrom, std::string::npos);
        for (size_t nEnd; (nEnd = strHelp.find('\n', nFrom)) != std::string::npos; nFrom = nEnd + 1)
            EXPECT_LE(nEnd - nFrom, 79u) << strHelp.substr(nFrom, nEnd - nFrom);
    }
    EXPECT_NE(UsageText(ECommandMode::kFile).find("--format bmp|png"), std::string::npos);
    EXPECT_NE(UsageText(ECommandMode::kBatch).find("--overwrite ask|all|never"), std::string::npos);
}

TEST(CommandLine, HelpComesBeforeEverythingElseUpToTheEndOfOptions) {
    EXPECT_EQ(Parse(ECommandMode::kFile, {"--trim", "9", "--help"}).nResult, EParseResult::kHelp);
    EXPECT_EQ(Parse(ECommandMode::kBatch, {"--batch", "--help=x"}).nResult, EParseResult::kHelp);
    EXPECT_NE(Parse(ECommandMode::kFile, {"--", "--help", "b.bmp"}).nResult, EParseResult::kHelp);
    // No arguments at all: the usage lines alone.
    const CParsed none = Parse(ECommandMode::kFile, {});
    EXPECT_EQ(none.nResult, EParseResult::kUsageError);
    EXPECT_EQ(none.strError, "");
}

}  // namespace
