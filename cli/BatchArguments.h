// skivcrop --batch's command line: the options straight into the batch run's own
// request, and the list of targets read from a file or standard input.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"

enum class EOverwriteMode { kDefault, kAsk, kAll, kNever };

struct CBatchCommandLine {
    // What the run takes, paths as typed; --kind's patterns are the pattern text,
    // which stays empty without --kind.
    CBatchRequest request;
    bool bFilesFrom = false;
    std::string strFilesFrom;  // "-" for standard input
    bool bNull = false;        // --null: the list's names end with a NUL byte, not a line break
    std::string strLike;       // the picture the conditions compare with
    EOverwriteMode nOverwrite = EOverwriteMode::kDefault;
    int nJobs = 0;  // 0: one per processor
};

// Reads the arguments after the program name (--batch among them). False with
// strError naming the bad option and what is wrong with it.
bool ParseBatchCommandLine(int argc, char** argv, CBatchCommandLine& cmd, std::string& strError);

// Appends one path a record: a line (a carriage return before its line break and
// empty lines dropped), or with bNull a name ended by a NUL byte, as find -print0
// writes them. False with strError (which names the record) when a line holds a
// NUL byte (NUL-separated names read as lines would make one target of many), a
// NUL-separated name is empty, a record is longer than the longest path, or the
// list cannot be read to its end.
bool ReadTargetList(std::FILE* pFile, bool bNull, std::vector<std::string>& paths, std::string& strError);

extern const char kBatchUsage[];
