#include "batch/BatchRun.h"

#include <cstdio>

#include "batch/BatchOutputName.h"
#include "batch/BatchTargets.h"

namespace {

// One file of the loop: caption, step, result.
bool RunOne(const CBatchRequest& request, const std::string& strPath, size_t n, size_t total, IBatchLog& log,
            IBatchHost& host, CBatchRunState& state, CBatchRunResult& run) {
    log.SetProgress(n, total);
    const CBatchStepResult step = ProcessBatchFile(request.options, strPath, log, host, state);
    run.bLastResult = step.bGoOn;
    run.bQuit = step.bQuit;
    if (BatchOutcomeIsFailure(step)) ++run.nFailed;
    return step.bGoOn;
}

}  // namespace

void LogNoBatchTargets(IBatchLog& log) { log.AppendLog("...対象となるファイルはありません\r\n"); }

void LogBatchEnd(IBatchLog& log, bool bLastResult, int nSaved) {
    if (bLastResult) log.AppendLog("...完了\r\n");
    char sz[64];
    std::snprintf(sz, sizeof sz, " %d個のファイルをセーブしました\r\n", nSaved);
    log.AppendLog(sz);
}

CBatchRunResult RunBatch(const CBatchRequest& request, const std::string& strPatternText, IBatchLog& log,
                         IBatchHost& host) {
    CBatchRunResult run;
    if (!host.PumpMessages()) {
        run.bQuit = true;
        run.bLastResult = false;
        return run;
    }
    host.HideBatchDialog();
    run.bStarted = true;
    CBatchRunState state;
    if (request.bFolderMode) {
        // The whole list first, so that outputs written into the target folder
        // during the run never become targets of it.
        const CNameList names = BuildTargetList(request.strTargetFolder, strPatternText);
        run.nTargets = static_cast<int>(names.size());
        if (names.empty()) LogNoBatchTargets(log);
        for (size_t i = 0; i < names.size(); ++i)
            if (!RunOne(request, BatchJoinPath(request.strTargetFolder, names[i]), i + 1, names.size(), log, host,
                        state, run))
                break;
    } else {
        run.nTargets = static_cast<int>(request.files.size());
        for (size_t i = 0; i < request.files.size(); ++i)
            if (!RunOne(request, request.files[i], i + 1, request.files.size(), log, host, state, run)) break;
    }
    run.nSaved = state.nSaved;
    LogBatchEnd(log, run.bLastResult, run.nSaved);
    log.SetStop();
    log.RunOver();
    return run;
}
