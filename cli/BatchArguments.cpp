/*
 * Turns the arguments of a batch run into a CBatchCommandLine, and reads a list of target paths
 * from an open stream. ParseBatchCommandLine goes through the arguments once, storing each value
 * as it is met, and afterwards checks which options need or exclude each other, so their order on
 * the command line does not matter. It only records the list's name; ReadTargetList works on a
 * stream that its caller has opened, and appends to the paths it is given. Both stop at the first
 * problem, put its text in strError and return false, leaving what was stored until then in place.
 */
#include "cli/BatchArguments.h"

#include <cstring>

#include "cli/Arguments.h"
#include "core/Mbcs.h"
#include "core/Platform.h"

const char kBatchUsage[] =
    "usage: skivcrop --batch --rect L,T,R,B --out DIR\n"
    "                (--folder DIR [--kind PATTERNS] | --files-from FILE|- [--null] | FILE...)\n"
    "                [--suffix S] [--format bmp|png] [--trim CORNER [--trim-tolerance T]]\n"
    "                [--like PICTURE [--same-depth] [--same-size]\n"
    "                 [--same-ring|--same-outside [--same-tolerance T]]]\n"
    "                [--overwrite ask|all|never] [--jobs N] [--dry-run]\n";

namespace {

// The text of the --jobs error below repeats this limit in words, so the two change together.
constexpr int kMaxJobs = 256;

// The result is always false, so a caller can set the error and leave in one return statement.
bool Fail(std::string& strError, const char* pszOption, const char* pszProblem) {
    strError = std::string(pszOption) + ": " + pszProblem;
    return false;
}

// --same-ring and --same-outside choose the region of one comparison.
bool SetImageRegion(CBatchConditions& cond, int32_t nRegion, const char* pszOption, std::string& strError) {
    // There is one region field for both options, so a second, different region would silently
    // replace the first. Giving the same option twice passes.
    if (cond.bImageEqual && cond.nImageRegion != nRegion)
        return Fail(strError, pszOption,
                    nRegion == 0 ? "cannot be combined with --same-outside" : "cannot be combined with --same-ring");
    cond.bImageEqual = true;
    cond.nImageRegion = nRegion;
    return true;
}

// --kind's patterns as the run's pattern text: each "*.*" or "*.EXT", lowered
// as the Open filter's are, since a file's kind is its lowered extension looked
// up in that text; empty entries between ";" are dropped. A pattern with a name
// part, a second ".", a wildcard or a blank in its extension could only match
// something else than the user meant, so it is refused.
bool KindPatternText(const std::string& strValue, std::string& strText, std::string& strError) {
    strText.clear();
    size_t nFrom = 0;
    // The <= lets the piece after the last ";" be handled too. With "*.bmp;*.png" (11 characters)
    // the first round ends at 5 and moves nFrom to 6, the second ends at 11 and moves it to 12,
    // which stops the loop.
    while (nFrom <= strValue.size()) {
        size_t nEnd = MbcsFind(strValue, ';', nFrom);
        if (nEnd == std::string::npos) nEnd = strValue.size();
        std::string strPattern = strValue.substr(nFrom, nEnd - nFrom);
        nFrom = nEnd + 1;
        if (strPattern.empty()) continue;
        MbcsMakeLower(strPattern);
        // Skips the two characters of "*."; a bare "*." leaves an empty extension and is refused
        // below.
        const std::string strExtension = strPattern.size() > 2 ? strPattern.substr(2) : std::string();
        const bool bAll = strPattern == "*.*";
        if (!bAll && (strPattern.compare(0, 2, "*.") != 0 || strExtension.empty() ||
                      strExtension.find_first_of("*?. \t|/\\") != std::string::npos)) {
            strError = "--kind: '" + strPattern + "' is not a pattern *.EXT or *.* (patterns such as *.bmp;*.png)";
            return false;
        }
        // Each pattern gets its own ";", so "*.BMP;;*.png" becomes "*.bmp;*.png;".
        strText += strPattern + ";";
    }
    // A value such as ";" leaves nothing over. It has to be refused, as an empty pattern text is
    // what a run without --kind has.
    if (strText.empty()) {
        strError = "--kind: expects patterns such as *.bmp;*.png";
        return false;
    }
    return true;
}

}  // namespace

// Expects a freshly constructed cmd: options that are not given leave their fields alone, and file
// arguments are appended to request.files.
bool ParseBatchCommandLine(int argc, char** argv, CBatchCommandLine& cmd, std::string& strError) {
    CBatchRequest& request = cmd.request;
    CBatchOptions& options = request.options;
    CBatchConditions& cond = options.conditions;
    bool bOptionsEnd = false;
    // The options seen that other options need or exclude.
    bool bRect = false, bOut = false, bFolder = false, bKind = false;
    // The tolerances have fields of their own, but a value there does not tell whether the option
    // was given; these flags do, for the checks after the loop.
    bool bTrimTolerance = false, bSameTolerance = false;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        // A lone "-" counts as a file argument, and so does everything after "--", which is how a
        // file named "-a.bmp" can be given.
        if (bOptionsEnd || pszArg[0] != '-' || std::strcmp(pszArg, "-") == 0) {
            request.files.push_back(pszArg);
            continue;
        }
        if (std::strcmp(pszArg, "--") == 0) {
            bOptionsEnd = true;
            continue;
        }
        // Flags first, then the options that take a value.
        if (std::strcmp(pszArg, "--batch") == 0) continue;
        if (std::strcmp(pszArg, "--dry-run") == 0) {
            options.bDryRun = true;
            continue;
        }
        if (std::strcmp(pszArg, "--null") == 0) {
            cmd.bNull = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-depth") == 0) {
            cond.bColorEqual = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-size") == 0) {
            cond.bSizeEqual = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-ring") == 0) {
            if (!SetImageRegion(cond, 0, pszArg, strError)) return false;
            continue;
        }
        if (std::strcmp(pszArg, "--same-outside") == 0) {
            if (!SetImageRegion(cond, 1, pszArg, strError)) return false;
            continue;
        }

        // Looked up before the value is taken, so that a mistyped option at the end is reported as
        // unknown and not as lacking a value. A name added here also needs a branch below, or its
        // value would be read as that of --jobs.
        static const char* const s_apszValued[] = {
            "--rect", "--out",  "--folder",    "--kind", "--files-from",     "--suffix",        "--format",
            "--trim", "--like", "--overwrite", "--jobs", "--trim-tolerance", "--same-tolerance"};
        bool bKnown = false;
        for (const char* psz : s_apszValued) bKnown = bKnown || std::strcmp(pszArg, psz) == 0;
        if (!bKnown) return Fail(strError, pszArg, "unknown option");
        if (i + 1 >= argc) return Fail(strError, pszArg, "needs a value");
        // The next argument is the value whatever it looks like: "--suffix -x" gives the suffix
        // "-x", and "--out --dry-run" names a folder "--dry-run" and sets no dry run.
        const char* pszValue = argv[++i];

        if (std::strcmp(pszArg, "--rect") == 0) {
            if (!ParseRectArgument(pszValue, options.rcSelection))
                return Fail(strError, pszArg, "expects L,T,R,B with R greater than L and B greater than T");
            bRect = true;
        } else if (std::strcmp(pszArg, "--out") == 0) {
            bOut = true;
            options.strSaveFolder = pszValue;
        } else if (std::strcmp(pszArg, "--folder") == 0) {
            bFolder = true;
            request.strTargetFolder = pszValue;
        } else if (std::strcmp(pszArg, "--kind") == 0) {
            // The text is built anew on each call, so a repeated --kind replaces the earlier
            // patterns and does not add to them.
            if (!KindPatternText(pszValue, request.strPatternText, strError)) return false;
            bKind = true;
        } else if (std::strcmp(pszArg, "--files-from") == 0) {
            // Most repeated options let the last value win; a second list would drop every target
            // of the first, so it is refused.
            if (cmd.bFilesFrom) return Fail(strError, pszArg, "may be given once");
            cmd.bFilesFrom = true;
            cmd.strFilesFrom = pszValue;
        } else if (std::strcmp(pszArg, "--suffix") == 0) {
            options.strSuffix = pszValue;
        } else if (std::strcmp(pszArg, "--format") == 0) {
            // The format is compared without regard to case, so "PNG" is taken; the words of
            // --overwrite must be in lower case.
            if (CompareNoCaseAscii(pszValue, "bmp") == 0) {
                options.nFormat = EBatchFormat::kBmp;
            } else if (CompareNoCaseAscii(pszValue, "png") == 0) {
                options.nFormat = EBatchFormat::kPng;
            } else {
                return Fail(strError, pszArg, "expects bmp or png");
            }
        } else if (std::strcmp(pszArg, "--trim") == 0) {
            if (!ParseCornerArgument(pszValue, options.nColorPoint))
                return Fail(strError, pszArg, "expects a corner 0 to 3");
            options.bExcludeMargins = true;
        } else if (std::strcmp(pszArg, "--trim-tolerance") == 0 || std::strcmp(pszArg, "--same-tolerance") == 0) {
            // The third character tells the two options apart: "--trim-tolerance" has a 't' there,
            // "--same-tolerance" an 's'.
            const bool bTrim = pszArg[2] == 't';
            int32_t& nTolerance = bTrim ? options.nMarginTolerance : cond.nTolerance;
            if (!ParseToleranceArgument(pszValue, nTolerance))
                return Fail(strError, pszArg, "expects a tolerance from 0 to 255");
            (bTrim ? bTrimTolerance : bSameTolerance) = true;
        } else if (std::strcmp(pszArg, "--like") == 0) {
            if (*pszValue == '\0') return Fail(strError, pszArg, "needs a picture");
            cmd.strLike = pszValue;
        } else if (std::strcmp(pszArg, "--overwrite") == 0) {
            if (std::strcmp(pszValue, "ask") == 0) {
                cmd.nOverwrite = EOverwriteMode::kAsk;
            } else if (std::strcmp(pszValue, "all") == 0) {
                cmd.nOverwrite = EOverwriteMode::kAll;
            } else if (std::strcmp(pszValue, "never") == 0) {
                cmd.nOverwrite = EOverwriteMode::kNever;
            } else {
                return Fail(strError, pszArg, "expects ask, all or never");
            }
        } else {  // --jobs
            int32_t n = 0;
            if (!ParseWholeIntArgument(pszValue, n) || n < 1 || n > kMaxJobs)
                return Fail(strError, pszArg, "expects a number of workers from 1 to 256");
            cmd.nJobs = n;
        }
    }

    if (!bRect) return Fail(strError, "--rect", "the rectangle to crop is required");
    if (!bOut) return Fail(strError, "--out", "the save folder is required");
    // A folder excludes the other two sources of targets, while --files-from and file arguments
    // may be given together.
    if (bFolder && (cmd.bFilesFrom || !request.files.empty()))
        return Fail(strError, "--folder", "takes no file arguments and no --files-from");
    if (!bFolder && !cmd.bFilesFrom && request.files.empty())
        return Fail(strError, "--folder", "no targets: give --folder DIR, --files-from FILE or files");
    if (bKind && !bFolder) return Fail(strError, "--kind", "needs --folder");
    if (cmd.bNull && !cmd.bFilesFrom) return Fail(strError, "--null", "needs --files-from");
    request.bFolderMode = bFolder;
    // Conditions and the picture to compare with need each other: either one alone is an error, in
    // the two checks that follow.
    const bool bSame = cond.bColorEqual || cond.bSizeEqual || cond.bImageEqual;
    if (bSame && cmd.strLike.empty()) return Fail(strError, "--same-*", "needs --like PICTURE");
    if (!cmd.strLike.empty() && !bSame)
        return Fail(strError, "--like", "needs --same-depth, --same-size, --same-ring or --same-outside");
    // The comparison of pixels is only made between pictures of one depth and size.
    if (cond.bImageEqual && !(cond.bColorEqual && cond.bSizeEqual))
        return Fail(strError, cond.nImageRegion == 0 ? "--same-ring" : "--same-outside",
                    "needs --same-depth and --same-size");
    if (bTrimTolerance && !options.bExcludeMargins) return Fail(strError, "--trim-tolerance", "needs --trim");
    if (bSameTolerance && !cond.bImageEqual)
        return Fail(strError, "--same-tolerance", "needs --same-ring or --same-outside");
    // Derived here from the single conditions, after the checks, so it is set only when there is a
    // picture to compare with.
    cond.bConditions = bSame;
    return true;
}

// Bytes are gathered in strRecord across the reads, so a path may span two buffers. On failure the
// paths of the records before the bad one stay in the vector.
bool ReadTargetList(std::FILE* pFile, bool bNull, std::vector<std::string>& paths, std::string& strError) {
    const char chEnd = bNull ? '\0' : '\n';
    const char* pszRecord = bNull ? "name " : "line ";
    // A line may hold its carriage return besides the longest path.
    const size_t nLongest = PlatformMaxPathLength() + (bNull ? 0 : 1);
    std::string strRecord;
    size_t nRecord = 1;
    auto fail = [&](const char* pszProblem) {
        strError = pszRecord + std::to_string(nRecord) + pszProblem;
        return false;
    };
    // The end of one record; false when it is refused.
    auto finish = [&]() {
        // Only one carriage return, directly before the line break, is dropped; one elsewhere in
        // the line stays in the path. In a NUL-separated list it is part of the name.
        if (!bNull && !strRecord.empty() && strRecord.back() == '\r') strRecord.pop_back();
        if (strRecord.empty()) {
            if (bNull) return fail(" is empty");
        } else {
            paths.push_back(strRecord);
        }
        strRecord.clear();
        // Skipped empty lines are counted too, so the number in an error is the line's number in
        // the list. A refused record returns before this step and so is named by its own number.
        ++nRecord;
        return true;
    };
    char aBuffer[4096];
    size_t n;
    while ((n = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const char ch = aBuffer[i];
            // Must come before the test for a NUL byte, since with bNull that byte is the record's
            // end.
            if (ch == chEnd) {
                if (!finish()) return false;
                continue;
            }
            if (ch == '\0') return fail(" holds a NUL byte (a list of names ended by NUL bytes needs --null)");
            // Tested before the byte is added, which bounds the memory a list without any record
            // ends can take.
            if (strRecord.size() == nLongest) return fail(" is longer than the longest path");
            strRecord += ch;
        }
    }
    // A return of 0 from fread means either the end or an error. This is asked before the last
    // record is finished, so a path cut short by a read error does not become a target.
    if (std::ferror(pFile) != 0) {
        strError = "cannot read the list";
        return false;
    }
    // The last record may end without its line break.
    if (!strRecord.empty() && !finish()) return false;
    return true;
}
