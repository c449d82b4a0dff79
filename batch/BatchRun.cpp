#include "batch/BatchRun.h"

#include <cstdio>

#include "batch/BatchTargets.h"
#include "batch/BatchWorkers.h"

namespace {

// Every step on the calling thread, each after a pump and a look at the stop flag.
// The progress counts a file once it has begun: a stop or a quit seen before it
// leaves the count at the files that went through their step.
size_t RunInline(const CBatchOptions& options, const CBatchTargets& targets, IBatchLog& log, IBatchHost& host,
                 CBatchRunResult& run) {
    CBatchRunState state;
    size_t nFinished = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
        if (!host.PumpMessages()) {
            run.bQuit = true;
            run.bLastResult = false;
            break;
        }
        if (log.IsStopped()) {
            LogBatchStopped(log);
            run.bLastResult = false;
            break;
        }
        log.SetProgress(k + 1, targets.size());
        const CBatchStepResult step = ProcessBatchTarget(options, targets, k, log, host, state);
        ++nFinished;
        TallyBatchStep(step, log, run);
        if (!step.bGoOn) break;
    }
    run.nSaved = state.nSaved;
    return nFinished;
}

}  // namespace

// Adds one step to the result. bLastResult and bQuit are only ever switched one way here, so a
// later good step cannot hide an earlier end.
void TallyBatchStep(const CBatchStepResult& step, IBatchLog& log, CBatchRunResult& run) {
    if (step.nOutcome == EBatchOutcome::kCancelled) log.SetStop();
    if (BatchOutcomeIsFailure(step)) ++run.nFailed;
    if (!step.bGoOn) run.bLastResult = false;
    if (step.bQuit) run.bQuit = true;
}

namespace {

// The first pump (false: it saw the quit message, nothing is to be done) and the
// batch dialog hidden.
bool BeginRun(IBatchHost& host, CBatchRunResult& run) {
    if (!host.PumpMessages()) {
        run.bQuit = true;
        run.bLastResult = false;
        return false;
    }
    host.HideBatchDialog();
    run.bStarted = true;
    return true;
}

void RunTargets(const CBatchRequest& request, const CBatchTargets& targets, IBatchLog& log, IBatchHost& host,
                int nWorkers, CBatchRunResult& run) {
    const CBatchOptions& options = request.options;
    run.nTargets = static_cast<int>(targets.size());
    host.OnTargetsListed(options, targets);
    if (targets.empty()) log.AppendLog("...対象となるファイルはありません\r\n");

    size_t nFinished = 0;
    // Without a thread to spare the files go one after the other all the same.
    if (nWorkers <= 1 || targets.size() <= 1 ||
        !RunBatchWorkers(options, request.memory, targets, nWorkers, log, host, run, nFinished))
        nFinished = RunInline(options, targets, log, host, run);

    if (run.bLastResult) log.AppendLog("...完了\r\n");
    char sz[64];
    std::snprintf(sz, sizeof sz, " %d個のファイルをセーブしました\r\n", run.nSaved);
    log.AppendLog(sz);
    log.SetStop();
    log.RunOver(nFinished, targets.size());
}

}  // namespace

CBatchRunResult RunBatch(const CBatchRequest& request, IBatchLog& log, IBatchHost& host, int nWorkers) {
    CBatchRunResult run;
    if (!BeginRun(host, run)) return run;
    const CBatchTargets targets(request);
    RunTargets(request, targets, log, host, nWorkers, run);
    return run;
}

CBatchRunResult RunBatch(const CBatchRequest& request, const CBatchTargets& targets, IBatchLog& log, IBatchHost& host,
                         int nWorkers) {
    CBatchRunResult run;
    if (BeginRun(host, run)) RunTargets(request, targets, log, host, nWorkers, run);
    return run;
}
