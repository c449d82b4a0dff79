#include "cli/BatchCommand.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/BatchRun.h"
#include "batch/BatchTargets.h"
#include "cli/BatchArguments.h"
#include "cli/BatchConsole.h"
#include "cli/CommandLine.h"
#include "cli/ProgramArguments.h"
#include "cli/Console.h"
#include "core/Platform.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"
#include "formats/Dib.h"
#include "formats/SusiePlugin.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitStopped = 2;
constexpr int kExitUsage = 64;

// Set by Ctrl+C, and when the log's reader went away.
std::atomic<bool> g_bStopRequest{false};

int UsageError(const std::string& strError) {
    // One line for a message box's text of two.
    std::string s = strError;
    for (char& ch : s)
        if (ch == '\n') ch = ' ';
    std::fprintf(stderr, "skivcrop: %s\n%s", s.c_str(), UsageText(ECommandMode::kBatch).c_str());
    return kExitUsage;
}

// The option a script must change for a problem of the request.
const char* OptionOfProblem(EBatchProblem nProblem) {
    switch (nProblem) {
    case EBatchProblem::kNoTargetFolder: return "--folder";
    case EBatchProblem::kBadKind: return "--kind";
    case EBatchProblem::kNoTargetFiles: return "--files-from";
    case EBatchProblem::kNoSaveFolder: return "--out";
    default: return "--suffix";
    }
}

// A folder the run would read or write under another name than given (a name
// the code page cannot hold, one ending in "." or " "): exit 1 before the first
// file, naming the option.
bool FolderNameRefused(const CProgramArguments& args, const char* pszOption, const std::string& strFolder) {
    const ENameProblem nProblem = args.ProblemOf(strFolder);
    if (nProblem == ENameProblem::kNone) return false;
    std::fprintf(stderr, "skivcrop: %s: %s: %s\n", pszOption, strFolder.c_str(), NameProblemMessage(nProblem));
    return true;
}

int RunCommand(const CProgramArguments& args, CCommandLine& cmd) {
    // Where the overwrite question can be answered.
    const bool bTerminal = IsTerminal(ConsoleStream::kInput) && IsTerminal(ConsoleStream::kError) &&
                           !(cmd.bFilesFrom && cmd.strFilesFrom == "-");
    EOverwriteMode nMode = cmd.nOverwrite;
    if (nMode == EOverwriteMode::kDefault) nMode = bTerminal ? EOverwriteMode::kAsk : EOverwriteMode::kNever;
    if (nMode == EOverwriteMode::kAsk && !bTerminal)
        return UsageError("--overwrite: ask needs a terminal for the answers (use all or never)");

    // Before any worker starts: the plug-ins' kinds make the default kind, and
    // the list is never changed while the run goes on.
    LoadAllPlugins();

    CBatchRequest& request = cmd.request;
    CBatchOptions& options = request.options;
    options.strSaveFolder = PathFromCommandLine(options.strSaveFolder);
    if (FolderNameRefused(args, "--out", options.strSaveFolder)) return kExitFailed;
    if (request.bFolderMode && FolderNameRefused(args, "--folder", request.strTargetFolder)) return kExitFailed;
    for (const char* pszOption : {"--like", "--files-from"}) {
        const std::string& strPath = pszOption[2] == 'l' ? cmd.strLike : cmd.strFilesFrom;
        const ENameProblem nProblem = args.ProblemOf(strPath);
        if (nProblem != ENameProblem::kNone)
            return UsageError(std::string(pszOption) + ": " + strPath + ": " + NameProblemMessage(nProblem));
    }
    CDib like;
    if (!cmd.strLike.empty()) {
        const int32_t nLike = like.Load(PathFromCommandLine(cmd.strLike).c_str());
        if (nLike != kDibOk) return UsageError("--like: " + cmd.strLike + ": " + CDib::ErrorMessage(nLike));
        options.pPicture = &like;
    }
    if (request.bFolderMode) {
        request.strTargetFolder = PathFromCommandLine(request.strTargetFolder);
        // Every kind the program reads: the Open filter's first entry, with the
        // plug-ins' kinds in it.
        if (request.strPatternText.empty())
            request.strPatternText = FilterPatternText(BuildOpenFilter(PluginFileTypes(g_apPlugins, g_nPlugins)), 1);
    } else {
        // Each target from the command line or the list keeps the problem of its
        // name, which its step reports in the log.
        for (const std::string& strPath : request.files) request.fileProblems.push_back(args.ProblemOf(strPath));
        if (cmd.bFilesFrom) {
            const bool bStdin = cmd.strFilesFrom == "-";
            std::FILE* pList = bStdin ? stdin : std::fopen(cmd.strFilesFrom.c_str(), "rb");
            if (!pList) return UsageError("--files-from: cannot open " + cmd.strFilesFrom);
            std::string strError;
            const bool bRead = ReadTargetList(pList, cmd.bNull, request.files, strError);
            if (!bStdin) std::fclose(pList);
            if (!bRead) return UsageError("--files-from: " + cmd.strFilesFrom + ": " + strError);
            for (size_t i = request.fileProblems.size(); i < request.files.size(); ++i)
                request.fileProblems.push_back(ListedPathProblem(request.files[i]));
        }
        for (std::string& strPath : request.files) strPath = PathFromCommandLine(strPath);
    }
    const EBatchProblem nProblem = ValidateBatchRequest(request);
    if (nProblem != EBatchProblem::kNone)
        return UsageError(std::string(OptionOfProblem(nProblem)) + ": " + BatchProblemMessage(nProblem));
    // The window program shows a folder that cannot be listed as one without
    // targets; a script must not take that for success.
    const CBatchTargets targets(request);
    if (!targets.Listed()) {
        std::fprintf(stderr,
                     "skivcrop: --folder: %s cannot be listed (no such folder, not a folder, or not readable)\n",
                     request.strTargetFolder.c_str());
        return kExitFailed;
    }
    // Every file would fail to be saved, each with its own "cannot open": one
    // message before the first names what is wrong.
    if (!PlatformIsFolder(options.strSaveFolder.c_str())) {
        std::fprintf(stderr, "skivcrop: --out: %s is not a folder (no such folder, or not a folder)\n",
                     options.strSaveFolder.c_str());
        return kExitFailed;
    }

    InstallStopRequest(&g_bStopRequest);
    CConsoleLog log(IsTerminal(ConsoleStream::kError), g_bStopRequest);
    CConsoleHost host(nMode, log, g_bStopRequest);
    // By default a worker for each processor the process may run on.
    int nJobs = cmd.nJobs > 0 ? cmd.nJobs : PlatformProcessorCount();
    if (nJobs < 1) nJobs = 1;
    // The questions are typed in the order of the files.
    if (nMode == EOverwriteMode::kAsk) nJobs = 1;

    const CBatchRunResult run = RunBatch(request, targets, log, host, nJobs);
    NoteRunOver();
    if (!run.bLastResult) return kExitStopped;
    return run.nFailed > 0 ? kExitFailed : kExitDone;
}

}  // namespace

int RunBatchCommand(CProgramArguments& args) {
    CCommandLine cmd;
    std::string strError;
    switch (ParseCommandLine(ECommandMode::kBatch, args.Count(), args.Argv(), cmd, strError)) {
    case EParseResult::kHelp: std::fputs(HelpText(ECommandMode::kBatch).c_str(), stdout); return kExitDone;
    case EParseResult::kUsageError: return UsageError(strError);
    case EParseResult::kRun: break;
    }
    const int nExit = RunCommand(args, cmd);
    UnloadAllPlugins();
    return nExit;
}
