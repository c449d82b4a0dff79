// The batch run with several workers (RunBatch's rules for them are in
// BatchRun.h): the hand-out in target order, the window of files ahead, the order
// of two targets that name one file, the questions in target order, and the logs
// printed in target order by the calling thread.
#pragma once
#include <cstddef>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/BatchSeams.h"
#include "batch/BatchTargets.h"

// Runs every target and fills run (but the end-of-run texts); nFinished counts
// the files whose log was printed. The pictures in flight keep to memory's
// budget. False, with nothing done, when not one worker thread could be started.
bool RunBatchWorkers(const CBatchOptions& options, const CBatchMemoryPolicy& memory, const CBatchTargets& targets,
                     int nWorkers, IBatchLog& log, IBatchHost& host, CBatchRunResult& run, size_t& nFinished);

// For each target the latest earlier target that names the same file as its
// output (afterOutput) or as its source (afterSource): the source of one and the
// output of the other, or both outputs, or both sources; kNoEarlierTarget when
// none does. Paths are compared by the platform's key (PlatformPathCompareKey).
constexpr size_t kNoEarlierTarget = static_cast<size_t>(-1);
struct CEarlierTargets {
    std::vector<size_t> afterOutput;
    std::vector<size_t> afterSource;
};
CEarlierTargets FindEarlierTargets(const CBatchOptions& options, const CBatchTargets& targets);
