/*
 * Turns skivcrop's arguments into a filled CCommandLine and writes the usage and help text, both
 * from kOptions. ParseCommandLine looks for --help first, then lets ParseOptions walk the
 * arguments and call each entry's setter, and last has CheckBatch or CheckFile judge the options
 * together. Setters run in the order typed, so a rule between two options mostly belongs in those
 * checks, which see the complete line. A setter's problem text leaves out the option's name, which
 * ParseOptions puts in front, while the checks name the option themselves through Fail.
 */
#include "cli/CommandLine.h"

#include <cstring>

#include "core/Margins.h"
#include "core/Mbcs.h"

namespace {

// The mode values as plain bits, so that an entry's nModes can be tested with "&": kBoth is 1 | 2
// = 3 and matches either mode.
constexpr unsigned kFile = static_cast<unsigned>(ECommandMode::kFile);
constexpr unsigned kBatch = static_cast<unsigned>(ECommandMode::kBatch);
constexpr unsigned kBoth = kFile | kBatch;
// The upper end of --jobs. Its lower end is 1, so a typed 0 is refused and nJobs == 0 keeps
// meaning that the option was not given.
constexpr int32_t kMaxJobs = 256;

// The position found in this list is cast to EBatchFormat, by --format's setter and by
// FormatOfOutput, so a new format needs the same place in both. The nullptr ends each walk through
// the list.
const char* const kFormats[] = {"bmp", "png", nullptr};  // EBatchFormat's values in order
// The order must match the modes array in --overwrite's setter. The default has no word here, so
// kDefault is left only when the option is not given.
const char* const kOverwriteModes[] = {"ask", "all", "never", nullptr};

// The result is false in every case, so a setter can store its problem and report failure in one
// return statement.
bool Refuse(std::string& strProblem, const char* pszProblem) {
    strProblem = pszProblem;
    return false;
}

// --same-ring and --same-outside choose the region of one comparison.
bool SetImageRegion(CCommandLine& cmd, int32_t nRegion, std::string& strProblem) {
    // Region 0 is the ring and 1 everything outside. Giving the same option twice passes, while
    // the other one is refused in either order, because bImageEqual tells that a region has
    // already been chosen.
    CBatchConditions& cond = cmd.request.options.conditions;
    if (cond.bImageEqual && cond.nImageRegion != nRegion)
        return Refuse(strProblem,
                      nRegion == 0 ? "cannot be combined with --same-outside" : "cannot be combined with --same-ring");
    // The flag and the region are set together: nImageRegion counts as a choice only while
    // bImageEqual is true.
    cond.bImageEqual = true;
    cond.nImageRegion = nRegion;
    return true;
}

// --kind's patterns as the run's pattern text: each "*.*" or "*.EXT", lowered
// as the Open filter's are, since a file's kind is its lowered extension looked
// up in that text; empty entries between ";" are dropped. A pattern with a name
// part, a second ".", a wildcard or a blank in its extension could only match
// something else than the user meant, so it is refused.
bool SetKind(CCommandLine& cmd, const COptionArg& arg, std::string& strProblem) {
    const std::string strValue = arg.pszText;
    std::string& strText = cmd.request.strPatternText;
    // A repeated --kind replaces the earlier patterns and does not add to them.
    strText.clear();
    size_t nFrom = 0;
    // "<=" lets an empty value, or the empty piece after a last ";", pass through once as an empty
    // pattern. The loop ends because nFrom becomes size + 1 after the last piece.
    while (nFrom <= strValue.size()) {
        size_t nEnd = MbcsFind(strValue, ';', nFrom);
        if (nEnd == std::string::npos) nEnd = strValue.size();
        std::string strPattern = strValue.substr(nFrom, nEnd - nFrom);
        nFrom = nEnd + 1;
        if (strPattern.empty()) continue;
        MbcsMakeLower(strPattern);
        // The size test keeps substr from throwing on a one-character pattern. For "*." the
        // extension stays empty, which the test below refuses.
        const std::string strExtension = strPattern.size() > 2 ? strPattern.substr(2) : std::string();
        // "*.*" needs its own test, since the "*" of its extension is among the characters refused
        // below.
        const bool bAll = strPattern == "*.*";
        if (!bAll && (strPattern.compare(0, 2, "*.") != 0 || strExtension.empty() ||
                      strExtension.find_first_of("*?. \t|/\\") != std::string::npos)) {
            strProblem = "'" + strPattern + "' is not a pattern *.EXT or *.* (patterns such as *.bmp;*.png)";
            return false;
        }
        // Every pattern kept is closed by ";", the last one too: "*.BMP;;*.png" becomes
        // "*.bmp;*.png;".
        strText += strPattern + ";";
    }
    // Text made of nothing but separators, such as ";", leaves no pattern and is refused here, so
    // a --kind that was accepted has a pattern text that is not empty.
    return !strText.empty() || Refuse(strProblem, "expects patterns such as *.bmp;*.png");
}

// Every option of both modes, in the order the help lists them.
const COption kOptions[] = {
    {"--batch", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch, nullptr, nullptr},
    {"--info", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kFile,
     "prints WIDTH HEIGHT BITS SOURCE DECODED of INPUT",
     [](CCommandLine& cmd, const COptionArg&, std::string&) { return cmd.bInfo = true; }},
    {"--rect", EOptionValue::kRect, "L,T,R,B", nullptr, 0, 0, nullptr, kBoth,
     "the rectangle, right and bottom exclusive",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         // ReadValue has already parsed the rectangle and refused one whose right or bottom does
         // not exceed its left or top, so the setter only stores it. A second --rect replaces the
         // first.
         cmd.request.options.rcSelection = arg.rc;
         return true;
     }},
    {"--out", EOptionValue::kText, "DIR", nullptr, 0, 0, nullptr, kBatch, "the save folder (it must exist)",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         cmd.request.options.strSaveFolder = arg.pszText;
         return true;
     }},
    {"--folder", EOptionValue::kText, "DIR", nullptr, 0, 0, nullptr, kBatch,
     "targets: every file of the folder whose kind is listed",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         cmd.request.strTargetFolder = arg.pszText;
         return true;
     }},
    {"--kind", EOptionValue::kText, "PATTERNS", nullptr, 0, 0, nullptr, kBatch,
     "with --folder: the kinds taken, *.EXT or *.* separated by ; (default every kind the program reads)", SetKind},
    {"--files-from", EOptionValue::kText, "FILE|-", nullptr, 0, 0, nullptr, kBatch,
     "targets: one path a line of FILE (-: standard input)",
     [](CCommandLine& cmd, const COptionArg& arg, std::string& strProblem) {
         // The flag, not the text, records that the option was given, so even an empty value
         // counts as the one list allowed.
         if (cmd.bFilesFrom) return Refuse(strProblem, "may be given once");
         cmd.bFilesFrom = true;
         cmd.strFilesFrom = arg.pszText;
         return true;
     }},
    {"--null", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch,
     "with --files-from: the names end with a NUL byte (find -print0)",
     [](CCommandLine& cmd, const COptionArg&, std::string&) { return cmd.bNull = true; }},
    {"--suffix", EOptionValue::kText, "S", nullptr, 0, 0, nullptr, kBatch,
     "added to the name up to its first \".\"; a * in S stands for that part",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         cmd.request.options.strSuffix = arg.pszText;
         return true;
     }},
    {"--format", EOptionValue::kChoice, nullptr, nullptr, 0, 0, kFormats, kBoth,
     "what is written (default: OUTPUT's extension; in a batch bmp)",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         // ReadValue leaves the word's position in kFormats in nNumber: "png" gives 1.
         cmd.request.options.nFormat = static_cast<EBatchFormat>(arg.nNumber);
         return true;
     }},
    {"--trim", EOptionValue::kNumber, "CORNER", "a corner", kCornerTopLeft, kCornerBottomRight, nullptr, kBoth,
     "first remove the uniform margin of the colour of the rectangle's corner: 0 top left, 1 top right, 2 bottom "
     "left, 3 bottom right",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         // The corner is within 0 to 3 by the entry's range. bExcludeMargins is also what
         // CheckBatch looks at to accept --trim-tolerance.
         cmd.request.options.bExcludeMargins = true;
         cmd.request.options.nColorPoint = arg.nNumber;
         return true;
     }},
    {"--trim-tolerance", EOptionValue::kNumber, "T", "a tolerance", kMinColorTolerance, kMaxColorTolerance, nullptr,
     kBoth, "with --trim: a margin pixel's red, green and blue may each differ from the corner's by up to T",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         // Stored even if no --trim has been seen yet, since it may still follow; the checks after
         // parsing refuse a tolerance left alone.
         cmd.request.options.nMarginTolerance = arg.nNumber;
         return true;
     }},
    {"--like", EOptionValue::kText, "PICTURE", nullptr, 0, 0, nullptr, kBatch,
     "the picture the conditions compare with",
     [](CCommandLine& cmd, const COptionArg& arg, std::string& strProblem) {
         // An empty strLike stands for "no picture" in CheckBatch, so an empty value must be
         // refused here or the option would pass as not given.
         if (*arg.pszText == '\0') return Refuse(strProblem, "needs a picture");
         cmd.strLike = arg.pszText;
         return true;
     }},
    {"--same-depth", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch,
     "with --like: only files of its colour depth",
     [](CCommandLine& cmd, const COptionArg&, std::string&) {
         // The value of the assignment, true, is also the setter's report of success; the other
         // switches written this way rely on the same.
         return cmd.request.options.conditions.bColorEqual = true;
     }},
    {"--same-size", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch, "with --like: only files of its size",
     [](CCommandLine& cmd, const COptionArg&, std::string&) {
         return cmd.request.options.conditions.bSizeEqual = true;
     }},
    {"--same-ring", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch,
     "with --like, --same-depth and --same-size: only files whose one-pixel ring round the rectangle equals "
     "the picture's",
     [](CCommandLine& cmd, const COptionArg&, std::string& strProblem) { return SetImageRegion(cmd, 0, strProblem); }},
    {"--same-outside", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch,
     "as --same-ring, comparing everything outside the rectangle",
     [](CCommandLine& cmd, const COptionArg&, std::string& strProblem) { return SetImageRegion(cmd, 1, strProblem); }},
    {"--same-tolerance", EOptionValue::kNumber, "T", "a tolerance", kMinColorTolerance, kMaxColorTolerance, nullptr,
     kBatch, "with --same-ring or --same-outside: the compared pixels may differ by up to T in each channel",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         cmd.request.options.conditions.nTolerance = arg.nNumber;
         return true;
     }},
    {"--overwrite", EOptionValue::kChoice, nullptr, nullptr, 0, 0, kOverwriteModes, kBatch,
     "an existing output: asked on the terminal, overwritten, or skipped (default ask on a terminal, else never)",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         // The position in kOverwriteModes cannot be cast directly, because EOverwriteMode begins
         // with kDefault: "ask" is position 0 but kAsk is 1.
         const EOverwriteMode modes[] = {EOverwriteMode::kAsk, EOverwriteMode::kAll, EOverwriteMode::kNever};
         cmd.nOverwrite = modes[arg.nNumber];
         return true;
     }},
    {"--jobs", EOptionValue::kNumber, "N", "a number of workers", 1, kMaxJobs, nullptr, kBatch,
     "files processed side by side (default one per processor)",
     [](CCommandLine& cmd, const COptionArg& arg, std::string&) {
         cmd.nJobs = arg.nNumber;
         return true;
     }},
    {"--dry-run", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBatch,
     "prints the log of what would be written and writes nothing",
     [](CCommandLine& cmd, const COptionArg&, std::string&) { return cmd.request.options.bDryRun = true; }},
    {"--help", EOptionValue::kNone, nullptr, nullptr, 0, 0, nullptr, kBoth, "prints this help", nullptr},
};
// The table has no closing entry, so its length must go along wherever the table is passed.
constexpr size_t kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

// A name in braces is replaced by the option's synopsis from the table, so "{--rect}" prints as
// "--rect L,T,R,B". A name the table does not hold would be printed as it stands, braces included.
// "[", "]" and "|" are ordinary text.
const char kFileUsage[] =
    "usage: skivcrop [{--rect}] [{--trim} [{--trim-tolerance}]] [{--format}] INPUT OUTPUT\n"
    "       skivcrop {--info} INPUT\n"
    "       skivcrop --batch ... (skivcrop --batch --help)\n";
// The value names differ in length from the braces they replace, so the line lengths here are not
// those printed: "{--overwrite}" becomes "--overwrite ask|all|never".
const char kBatchUsage[] =
    "usage: skivcrop --batch {--rect} {--out}\n"
    "                ({--folder} [{--kind}] | {--files-from} [{--null}] | FILE...)\n"
    "                [{--suffix}] [{--format}] [{--trim} [{--trim-tolerance}]]\n"
    "                [{--like} [{--same-depth}] [{--same-size}]\n"
    "                 [{--same-ring}|{--same-outside} [{--same-tolerance}]]]\n"
    "                [{--overwrite}] [{--jobs}] [{--dry-run}]\n";

// Gives "--out: the save folder is required" for the option --out, the same form ParseOptions uses
// for its own errors, and returns false so that a check can end with it.
bool Fail(std::string& strError, const char* pszWhat, const std::string& strProblem) {
    strError = std::string(pszWhat) + ": " + strProblem;
    return false;
}

// What the options of a batch run need of each other.
bool CheckBatch(CCommandLine& cmd, const std::vector<std::string>& positional, std::string& strError) {
    CBatchRequest& request = cmd.request;
    CBatchConditions& cond = request.options.conditions;
    const CGivenOptions& given = cmd.given;
    // Copied before the checks, which judge the file arguments through request.files. Only the
    // first rule broken is reported, so the order of the checks decides which message the user
    // sees.
    request.files = positional;
    const bool bFolder = given.Has("--folder");
    if (!given.Has("--rect")) return Fail(strError, "--rect", "the rectangle to crop is required");
    if (!given.Has("--out")) return Fail(strError, "--out", "the save folder is required");
    // --folder stands alone as a source of targets; the next check makes sure that there is a
    // source at all.
    if (bFolder && (cmd.bFilesFrom || !request.files.empty()))
        return Fail(strError, "--folder", "takes no file arguments and no --files-from");
    if (!bFolder && !cmd.bFilesFrom && request.files.empty())
        return Fail(strError, "--folder", "no targets: give --folder DIR, --files-from FILE or files");
    // The patterns choose among a folder's files and would have no effect on files that are named.
    if (given.Has("--kind") && !bFolder) return Fail(strError, "--kind", "needs --folder");
    if (cmd.bNull && !cmd.bFilesFrom) return Fail(strError, "--null", "needs --files-from");
    request.bFolderMode = bFolder;
    // True when at least one comparison was asked for. The two checks that follow tie it to --like
    // in both directions: a comparison needs a picture, and a picture needs a comparison.
    const bool bSame = cond.bColorEqual || cond.bSizeEqual || cond.bImageEqual;
    // Any of the --same options may have led here, so the message names them as a group.
    if (bSame && cmd.strLike.empty()) return Fail(strError, "--same-*", "needs --like PICTURE");
    if (!cmd.strLike.empty() && !bSame)
        return Fail(strError, "--like", "needs --same-depth, --same-size, --same-ring or --same-outside");
    // The comparison of pixels is only made between pictures of one depth and size.
    if (cond.bImageEqual && !(cond.bColorEqual && cond.bSizeEqual))
        return Fail(strError, cond.nImageRegion == 0 ? "--same-ring" : "--same-outside",
                    "needs --same-depth and --same-size");
    if (given.Has("--trim-tolerance") && !request.options.bExcludeMargins)
        return Fail(strError, "--trim-tolerance", "needs --trim");
    if (given.Has("--same-tolerance") && !cond.bImageEqual)
        return Fail(strError, "--same-tolerance", "needs --same-ring or --same-outside");
    // Set only after the checks have passed, so bConditions is true exactly when a comparison and
    // its picture were both given.
    cond.bConditions = bSame;
    return true;
}

// OUTPUT's format from its extension, compared with A to Z folded; false when it
// names neither.
bool FormatOfOutput(const std::string& strOutput, EBatchFormat& nFormat, std::string& strProblem) {
    // Only the name part is searched, so that a dot in a folder's name is not taken for the start
    // of an extension.
    const std::string strName = strOutput.substr(MbcsNameStart(strOutput.c_str()));
    const size_t nDot = strName.rfind('.');
    // The extension keeps its dot and begins at the last one: "a.b.PNG" gives ".PNG", which equals
    // "." + "png" once case is folded.
    const std::string strExtension = nDot == std::string::npos ? std::string() : strName.substr(nDot);
    for (int i = 0; kFormats[i]; ++i)
        if (CompareNoCaseAscii(strExtension, std::string(".") + kFormats[i]) == 0) {
            nFormat = static_cast<EBatchFormat>(i);
            return true;
        }
    // The wording depends on whether there was a dot at all: "out" has no extension, while "out."
    // has the extension ".", which is quoted. nFormat is left as it was.
    strProblem = strOutput + ": " +
                 (strExtension.empty() ? std::string("has no extension .bmp or .png")
                                       : "the extension " + strExtension + " is neither .bmp nor .png") +
                 " (or give --format bmp|png)";
    return false;
}

// What the options of one picture's crop need of each other and of INPUT OUTPUT.
bool CheckFile(CCommandLine& cmd, const std::vector<std::string>& positional, std::string& strError) {
    const CGivenOptions& given = cmd.given;
    CBatchOptions& options = cmd.request.options;
    // The order typed gives the roles: files[0] is INPUT and files[1] is OUTPUT.
    cmd.request.files = positional;
    // A tolerance means nothing without a margin to remove.
    if (given.Has("--trim-tolerance") && !given.Has("--trim"))
        return Fail(strError, "--trim-tolerance", "needs --trim");
    // --info writes no picture, so this branch returns before OUTPUT and its extension are looked
    // at.
    if (cmd.bInfo) {
        for (const char* pszOther : {"--rect", "--trim", "--trim-tolerance", "--format"})
            if (given.Has(pszOther)) return Fail(strError, pszOther, "cannot be combined with --info");
        if (positional.size() != 1) return Fail(strError, "--info", "expects one INPUT");
        return true;
    }
    // Three separate messages, so that the user learns which file is missing or, with three or
    // more, which argument is the first one too many.
    if (positional.empty()) return Fail(strError, "INPUT", "missing: give INPUT OUTPUT");
    if (positional.size() == 1) return Fail(strError, "OUTPUT", "missing: give INPUT OUTPUT");
    if (positional.size() > 2) return Fail(strError, positional[2].c_str(), "one file more than INPUT OUTPUT");
    std::string strProblem;
    // With --format the extension is not consulted, so "--format png a.bmp out.dat" passes.
    // Without it the extension must name a format, and no default is used. The count checks above
    // guarantee that positional[1] exists.
    if (!given.Has("--format") && !FormatOfOutput(positional[1], options.nFormat, strProblem))
        return Fail(strError, "OUTPUT", strProblem);
    return true;
}

}  // namespace

// cmd is filled in place while the arguments are read, so after kUsageError it may hold part of
// the line and should not be run.
EParseResult ParseCommandLine(ECommandMode nMode, int argc, char** argv, CCommandLine& cmd, std::string& strError) {
    strError.clear();
    // Asked before anything is parsed, so --help is answered even on a line with mistakes or
    // without the required options.
    if (AsksForHelp(argc, argv)) return EParseResult::kHelp;
    const bool bBatch = nMode == ECommandMode::kBatch;
    // The one usage error that leaves strError empty: there is no argument to complain about.
    if (!bBatch && argc <= 1) return EParseResult::kUsageError;
    std::vector<std::string> positional;
    // With just two modes, an option that is known but not of this mode belongs to the other one,
    // so one fixed text per mode is enough: "--out: needs --batch".
    const char* pszOtherMode = bBatch ? "is not an option of --batch" : "needs --batch";
    if (!ParseOptions(kOptions, kOptionCount, static_cast<unsigned>(nMode), pszOtherMode, argc, argv, cmd, cmd.given,
                      positional, strError))
        return EParseResult::kUsageError;
    // Runs only after every argument was accepted, since the checks ask cmd.given and the stored
    // values about the whole line.
    const bool bOk = bBatch ? CheckBatch(cmd, positional, strError) : CheckFile(cmd, positional, strError);
    return bOk ? EParseResult::kRun : EParseResult::kUsageError;
}

// Hands out the static table itself, not a copy: the caller frees nothing and must use nCount as
// the bound.
const COption* CommandLineOptions(size_t& nCount) {
    nCount = kOptionCount;
    return kOptions;
}

// The template is chosen by the mode, but names are looked up in the whole table, whatever modes
// an entry has.
std::string UsageText(ECommandMode nMode) {
    return ExpandOptionSynopses(kOptions, kOptionCount, nMode == ECommandMode::kBatch ? kBatchUsage : kFileUsage);
}

// OptionList leaves out the other mode's options, so --out appears only in the batch help and
// --info only in that of a single file.
std::string HelpText(ECommandMode nMode) {
    return UsageText(nMode) + "\noptions:\n" + OptionList(kOptions, kOptionCount, static_cast<unsigned>(nMode));
}
