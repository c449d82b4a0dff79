// A whole batch run over the seams: the first pump, the target list, the loop with
// its captions and the end-of-run texts. The caller has validated the request
// (ValidateBatchRequest) and created and shown the log; after the return it waits
// for the log to be closed (unless bStarted is false). Used by the batch dialog and
// by the command line with one worker.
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

// The texts around the files of a run, for callers that run the steps themselves
// (the command line's workers): the empty folder's text, and the end of the run.
void LogNoBatchTargets(IBatchLog& log);
void LogBatchEnd(IBatchLog& log, bool bLastResult, int nSaved);

// Pumps once (a quit ends it there, with nothing logged), hides the batch dialog,
// runs the request (strPatternText from ValidateBatchRequest in folder mode), logs
// "...完了" when it was not cut short and the saved count, then sets the stop flag
// and tells the log the run is over.
CBatchRunResult RunBatch(const CBatchRequest& request, const std::string& strPatternText, IBatchLog& log,
                         IBatchHost& host);
