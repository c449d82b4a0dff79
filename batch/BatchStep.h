// One file of a batch run: load, check, trim, ask, save, with every log text. Safe
// to run on several threads at once for different files, each with its own log
// and state: it keeps nothing of its own between calls.
#pragma once
#include <cstdint>
#include <string>

#include "batch/BatchOptions.h"
#include "batch/BatchSeams.h"

// How one file ended, for callers that report more than the log (the command line's
// exit status).
enum class EBatchOutcome {
    kIllegalFormat,  // the format is neither BMP nor PNG; nothing logged
    kNameLost,       // no path reaches the file by its name (CBatchTargets::NameProblem)
    kLoadFailed,     // nResult holds the load's code (kDibColorMismatch, kDibSizeMismatch: a condition)
    kImageDiffers,   // the pixels around the selection differ
    kNoPart,         // nothing left after the margin removal
    kSkipped,        // the output exists and the answer was no
    kCancelled,      // the output exists and the answer was cancel
    kSaved,          // written (or, in a dry run, would have been)
    kSaveFailed,     // nResult holds the save's code
};

struct CBatchStepResult {
    bool bGoOn = true;   // false ends the run
    bool bQuit = false;  // the pump after the save saw the quit message
    EBatchOutcome nOutcome = EBatchOutcome::kSaved;
    int32_t nResult = 0;
    bool bStreamed = false;  // saved by the streaming crop, the picture never held whole
};

// The per-file step for one full source path, from the output name on; the run
// has pumped and looked at the stop flag before. Increments state.nSaved on a
// save. A cancel logs the stop and ends the run; the run sets the stop flag.
//
// A step that needs nothing but the rectangle of an RGB PNG into a PNG, with no
// question to ask, streams it (StreamCropPng: rows read up to the rectangle's
// bottom, written as they come) where options.nCropPath allows; whatever the
// stream does not save (a file it does not take, a damage, a rectangle off the
// picture, a target it cannot make) goes the whole-picture way, which gives its
// log and its outcome. The log is the same either way. A file damaged only
// below the rectangle is the one difference: the stream never reads that far and
// saves the rectangle, where the whole picture reports the damage.
CBatchStepResult ProcessBatchFile(const CBatchOptions& options, const std::string& strSourcePath, IBatchLog& log,
                                  IBatchHost& host, CBatchRunState& state);

class CBatchTargets;

// Target k of the list: the step above, or for a name no path of the program
// reaches (CBatchTargets::NameProblem) the source as it came and the problem's
// message, a failure.
CBatchStepResult ProcessBatchTarget(const CBatchOptions& options, const CBatchTargets& targets, size_t k,
                                    IBatchLog& log, IBatchHost& host, CBatchRunState& state);

// The file could not be loaded for another reason than a condition (depth or
// size), could not be saved, or had nothing to save: what a script must hear about.
bool BatchOutcomeIsFailure(const CBatchStepResult& step);

// "中断しました": a stop seen before a file, or the answer cancel.
void LogBatchStopped(IBatchLog& log);

// "バッチ処理 - 実行(n/total)"
std::string BatchProgressCaption(size_t n, size_t total);

extern const char kBatchIllegalFormat[];  // "Illegal save file type."
