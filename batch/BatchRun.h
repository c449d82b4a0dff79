// A whole batch run over the seams: the first pump, the target list, the files in
// target order with their progress, the stop, and the end-of-run texts. One
// worker runs every step on the calling thread between its pumps (the batch
// dialog); several run the steps side by side and the calling thread prints each
// file's log in target order (the command line). Both give the same log.
#pragma once
#include <string>

#include "batch/BatchOptions.h"
#include "batch/BatchSeams.h"
#include "batch/BatchStep.h"

struct CBatchRunResult {
    bool bStarted = false;  // false: the first pump saw the quit message, nothing was done
    int nSaved = 0;
    bool bLastResult = true;  // false after a stop, a cancel, an illegal format or a quit
    bool bQuit = false;       // the application is quitting
    int nTargets = 0;         // files the run set out to process
    int nFailed = 0;          // files that could not be loaded (a condition aside) or saved
};

// The caller has validated the request (ValidateBatchRequest) and created and
// shown the log; after the return it waits for the log to be closed (unless
// bStarted is false). Pumps once (a quit ends it there, with nothing logged),
// hides the batch dialog, runs the targets, logs "...完了" when the run was not
// cut short and the saved count, then sets the stop flag and tells the log the
// run is over.
//
// With several workers (never more than targets):
// - targets are taken in order, the stop flag is looked at before each, and a
//   stop or a step that ends the run lets the files already taken finish;
// - a worker takes a file only within a window of files ahead of the oldest
//   whose log is not yet printed;
// - files start in target order, each only while its picture fits the memory
//   budget beside those of the files in flight; one too large for the budget
//   alone starts once it is alone;
// - two targets that name one file (the same output, or one's output is the
//   other's source) meet it in target order: the later waits for the earlier;
// - questions put to someone (IBatchHost::AsksOverwrite) are asked in target
//   order, each once the earlier files are done, and "すべて上書き" holds for
//   every later file.
CBatchRunResult RunBatch(const CBatchRequest& request, IBatchLog& log, IBatchHost& host, int nWorkers = 1);

// The same over targets the caller listed from the request beforehand (the
// command line, which reports a folder that could not be listed before any log).
CBatchRunResult RunBatch(const CBatchRequest& request, const CBatchTargets& targets, IBatchLog& log, IBatchHost& host,
                         int nWorkers);

// One file's step, in target order, into the run's result: a cancel sets the
// stop flag, a failure is counted, a step that ends the run or sees the quit
// message says so for the whole run (files already taken may follow it).
void TallyBatchStep(const CBatchStepResult& step, IBatchLog& log, CBatchRunResult& run);
