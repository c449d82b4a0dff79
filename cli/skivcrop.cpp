// skivcrop: crops one picture file from the command line on the same core as the
// window program.
//
//   skivcrop [--rect L,T,R,B] [--trim CORNER [--trim-tolerance T]] [--format bmp|png] INPUT OUTPUT
//   skivcrop --info INPUT
//   skivcrop --batch ...       (cli/BatchCommand.h)
//
// Silent on success. A failure prints the result code's message and exits with
// that code; a malformed command line exits 64 with the usage line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/Arguments.h"
#include "cli/BatchCommand.h"
#include "cli/StandardStreams.h"
#include "core/Mbcs.h"
#include "core/Rect.h"
#include "formats/Dib.h"
#include "formats/PngStreamCrop.h"
#include "formats/SusiePlugin.h"

namespace {

constexpr int kExitUsage = 64;

const char kUsage[] =
    "usage: skivcrop [--rect L,T,R,B] [--trim CORNER [--trim-tolerance T]] [--format bmp|png] INPUT OUTPUT\n"
    "       skivcrop --info INPUT\n"
    "       skivcrop --batch ... (skivcrop --batch --help)\n";

enum class OutputFormat { kUnknown, kBmp, kPng };

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int Fail(int32_t nCode) {
    std::fputs(CDib::ErrorMessage(nCode), stderr);
    std::fputc('\n', stderr);
    return nCode;
}

// Case-blind on the letters A to Z only, as names are compared everywhere else.
OutputFormat FormatFromName(const char* pszName) {
    if (CompareNoCaseAscii(pszName, "png") == 0) return OutputFormat::kPng;
    if (CompareNoCaseAscii(pszName, "bmp") == 0) return OutputFormat::kBmp;
    return OutputFormat::kUnknown;
}

OutputFormat FormatFromPath(const char* pszPath) {
    size_t n = std::strlen(pszPath);
    if (n < 4 || pszPath[n - 4] != '.') return OutputFormat::kUnknown;
    return FormatFromName(pszPath + n - 3);
}

struct Options {
    bool bInfo = false;
    bool bRect = false;
    CRect rc;
    int32_t nCorner = -1;
    int32_t nTrimTolerance = 0;  // 0: the margin's exact colour
    bool bTrimTolerance = false;
    const char* pszFormat = nullptr;
    const char* apszFiles[2] = {nullptr, nullptr};
    int nFiles = 0;
};

bool ParseArgs(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (std::strcmp(pszArg, "--info") == 0) {
            opt.bInfo = true;
        } else if (std::strcmp(pszArg, "--rect") == 0) {
            if (!bHasValue || !ParseRectArgument(argv[++i], opt.rc)) return false;
            opt.bRect = true;
        } else if (std::strcmp(pszArg, "--trim") == 0) {
            if (!bHasValue || !ParseCornerArgument(argv[++i], opt.nCorner)) return false;
        } else if (std::strcmp(pszArg, "--trim-tolerance") == 0) {
            if (!bHasValue || !ParseToleranceArgument(argv[++i], opt.nTrimTolerance)) return false;
            opt.bTrimTolerance = true;
        } else if (std::strcmp(pszArg, "--format") == 0) {
            if (!bHasValue) return false;
            opt.pszFormat = argv[++i];
            if (FormatFromName(opt.pszFormat) == OutputFormat::kUnknown) return false;
        } else if (pszArg[0] == '-' && pszArg[1] == '-') {
            return false;
        } else {
            if (opt.nFiles == 2) return false;
            opt.apszFiles[opt.nFiles++] = pszArg;
        }
    }
    // A tolerance means nothing without a margin to remove.
    if (opt.bTrimTolerance && opt.nCorner < 0) return false;
    if (opt.bInfo) { return opt.nFiles == 1 && !opt.bRect && opt.nCorner < 0 && opt.pszFormat == nullptr; }
    return opt.nFiles == 2;
}

int Run(const Options& opt) {
    OutputFormat format = OutputFormat::kUnknown;
    if (!opt.bInfo) format = opt.pszFormat ? FormatFromName(opt.pszFormat) : FormatFromPath(opt.apszFiles[1]);
    // A plain crop of an RGB PNG into a PNG streams, without holding the picture;
    // the same bytes result. Whatever it does not take goes the usual way.
    if (!opt.bInfo && opt.nCorner < 0 && format == OutputFormat::kPng) {
        CRect rcAsked = opt.bRect ? opt.rc : CRect(0, 0, INT32_MAX, INT32_MAX);
        int32_t nStream =
            StreamCropPng(opt.apszFiles[0], opt.apszFiles[1], rcAsked.left, rcAsked.top, rcAsked.right, rcAsked.bottom);
        if (nStream != kStreamCropNotApplicable) return nStream == kDibOk ? 0 : Fail(nStream);
    }

    CDib dib;
    int32_t nResult = dib.Load(opt.apszFiles[0]);
    // Files the built-in readers do not take go to the plug-ins, as in the
    // window program (the user's, then the program's own beside it); their
    // libraries are loaded only then, not for every BMP or PNG crop of a
    // script. The readers
    // never hand a file they recognised to a plug-in, so a second load gives the
    // answer a load with the plug-ins in place would have given.
    if (nResult == kDibUnsupported && g_nPlugins == 0 && LoadAllPlugins() > 0) nResult = dib.Load(opt.apszFiles[0]);
    if (nResult != kDibOk) return Fail(nResult);

    if (opt.bInfo) {
        std::printf("%d %d %u %d %d\n", dib.Width(), dib.Height(), dib.BitCount(), dib.SourceFormat(),
                    dib.DecodedFormat());
        return 0;
    }

    CRect rc(0, 0, dib.Width(), dib.Height());
    if (opt.bRect && !rc.IntersectRect(opt.rc, CRect(0, 0, dib.Width(), dib.Height()))) {
        return Fail(kDibNoSelection);
    }
    if (opt.nCorner >= 0 && !dib.FindMargins(rc, opt.nCorner, opt.nTrimTolerance)) return Fail(kDibNoSelection);

    if (format == OutputFormat::kPng) {
        nResult = dib.SavePng(opt.apszFiles[1], rc.left, rc.top, rc.right, rc.bottom);
    } else {
        nResult = dib.SaveBmp(opt.apszFiles[1], rc.left, rc.top, rc.right, rc.bottom);
    }
    return nResult == kDibOk ? 0 : Fail(nResult);
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--batch") == 0) return RunBatchCommand(argc, argv);
    Options opt;
    if (!ParseArgs(argc, argv, opt)) return Usage();
    if (!opt.bInfo && opt.pszFormat == nullptr && FormatFromPath(opt.apszFiles[1]) == OutputFormat::kUnknown) {
        return Usage();
    }

    int nExit = Run(opt);
    UnloadAllPlugins();
    return nExit;
}
