// skivcrop --batch: the batch run of the window program for scripts. The command
// line becomes a batch request; one worker runs it through the same run as the
// batch dialog, several workers run the same per-file step side by side and print
// each file's log in the order of the targets.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Rect.h"

enum class EOverwriteMode { kDefault, kAsk, kAll, kNever };

struct CBatchCommandLine {
    bool bRect = false;
    CRect rcSelection;
    bool bOut = false;
    std::string strOut;
    bool bFolder = false;
    std::string strFolder;
    bool bKind = false;
    std::string strKind;
    std::vector<std::string> files;  // file arguments, in their order
    bool bFilesFrom = false;
    std::string strFilesFrom;  // "-" for standard input
    std::string strSuffix;
    int32_t nFormat = 0;
    int32_t nTrimCorner = -1;
    std::string strLike;
    bool bSameDepth = false;
    bool bSameSize = false;
    bool bSameRing = false;
    bool bSameOutside = false;
    EOverwriteMode nOverwrite = EOverwriteMode::kDefault;
    int nJobs = 0;  // 0: one per processor
    bool bDryRun = false;
};

// Reads the arguments after the program name (--batch among them). False with
// strError naming the bad option and what is wrong with it.
bool ParseBatchCommandLine(int argc, char** argv, CBatchCommandLine& cmd, std::string& strError);

// One path a line; a carriage return before the line break and empty lines are
// dropped. False when the list cannot be read to its end.
bool ReadTargetList(std::FILE* pFile, std::vector<std::string>& paths);

// The whole command: exit status 0 (every target saved or skipped on purpose),
// 1 (a file failed to load or save), 2 (cancelled or interrupted), 64 (usage).
int RunBatchCommand(int argc, char** argv);

extern const char kBatchUsage[];
