// skivcrop: crops one picture file from the command line on the same core as the
// window program.
//
//   skivcrop [--rect L,T,R,B] [--trim CORNER [--trim-tolerance T]] [--format bmp|png] INPUT OUTPUT
//   skivcrop --info INPUT
//   skivcrop --batch ...       (cli/BatchCommand.h)
//
// Silent on success. A failure prints the result code's message and exits with
// that code; a malformed command line exits 64 with a message naming the option
// (or INPUT or OUTPUT) and what is wrong, and the usage lines; --help prints the
// usage lines and the options to standard output and exits 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/BatchCommand.h"
#include "cli/CommandLine.h"
#include "cli/ProgramArguments.h"
#include "cli/StandardStreams.h"
#include "core/Platform.h"
#include "core/Rect.h"
#include "formats/Dib.h"
#include "formats/PngStreamCrop.h"
#include "formats/SusiePlugin.h"

namespace {

constexpr int kExitUsage = 64;

int Usage(const std::string& strError) {
    if (!strError.empty()) std::fprintf(stderr, "skivcrop: %s\n", strError.c_str());
    std::fputs(UsageText(ECommandMode::kFile).c_str(), stderr);
    return kExitUsage;
}

int Fail(int32_t nCode) {
    std::fputs(CDib::ErrorMessage(nCode), stderr);
    std::fputc('\n', stderr);
    return nCode;
}

int Run(const CCommandLine& cmd) {
    const CBatchOptions& options = cmd.request.options;
    const char* pszInput = cmd.request.files[0].c_str();
    const char* pszOutput = cmd.bInfo ? nullptr : cmd.request.files[1].c_str();
    const bool bRect = cmd.given.Has("--rect");
    const bool bPng = options.nFormat == EBatchFormat::kPng;
    // A plain crop of an RGB PNG into a PNG streams, without holding the picture;
    // the same bytes result. Whatever it does not take goes the usual way.
    if (!cmd.bInfo && !options.bExcludeMargins && bPng) {
        CRect rcAsked = bRect ? options.rcSelection : CRect(0, 0, INT32_MAX, INT32_MAX);
        int32_t nStream = StreamCropPng(pszInput, pszOutput, rcAsked.left, rcAsked.top, rcAsked.right, rcAsked.bottom);
        if (nStream != kStreamCropNotApplicable) return nStream == kDibOk ? 0 : Fail(nStream);
    }

    CDib dib;
    int32_t nResult = dib.Load(pszInput);
    // Files the built-in readers do not take go to the plug-ins, as in the
    // window program (the user's, then the program's own beside it); their
    // libraries are loaded only then, not for every BMP or PNG crop of a
    // script. The readers never hand a file they recognised to a plug-in, so a
    // second load gives the answer a load with the plug-ins in place would
    // have given.
    if (nResult == kDibUnsupported && g_nPlugins == 0 && LoadAllPlugins() > 0) nResult = dib.Load(pszInput);
    if (nResult != kDibOk) return Fail(nResult);

    if (cmd.bInfo) {
        std::printf("%d %d %u %d %d\n", dib.Width(), dib.Height(), dib.BitCount(), dib.SourceFormat(),
                    dib.DecodedFormat());
        return 0;
    }

    CRect rc(0, 0, dib.Width(), dib.Height());
    if (bRect && !rc.IntersectRect(options.rcSelection, CRect(0, 0, dib.Width(), dib.Height()))) {
        return Fail(kDibNoSelection);
    }
    if (options.bExcludeMargins && !dib.FindMargins(rc, options.nColorPoint, options.nMarginTolerance))
        return Fail(kDibNoSelection);

    if (bPng) {
        nResult = dib.SavePng(pszOutput, rc.left, rc.top, rc.right, rc.bottom);
    } else {
        nResult = dib.SaveBmp(pszOutput, rc.left, rc.top, rc.right, rc.bottom);
    }
    return nResult == kDibOk ? 0 : Fail(nResult);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is loaded by name: a script runs in a picture's folder.
    PlatformSecureDllSearch();
    OpenClosedStandardStreams();
    CProgramArguments args(argc, argv);
    argc = args.Count();
    argv = args.Argv();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--batch") == 0) return RunBatchCommand(args);
    CCommandLine cmd;
    std::string strError;
    switch (ParseCommandLine(ECommandMode::kFile, argc, argv, cmd, strError)) {
    case EParseResult::kHelp: std::fputs(HelpText(ECommandMode::kFile).c_str(), stdout); return 0;
    case EParseResult::kUsageError: return Usage(strError);
    case EParseResult::kRun: break;
    }
    // A name the program cannot use as it was given would read or write another
    // file: neither is touched.
    for (const std::string& strFile : cmd.request.files) {
        const ENameProblem nProblem = args.ProblemOf(strFile);
        if (nProblem == ENameProblem::kNone) continue;
        std::fprintf(stderr, "%s: %s\n", strFile.c_str(), NameProblemMessage(nProblem));
        return kDibCannotOpen;
    }

    int nExit = Run(cmd);
    UnloadAllPlugins();
    return nExit;
}
