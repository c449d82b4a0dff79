// skivcrop's command line in both of its modes, one picture (INPUT OUTPUT, or
// --info INPUT) and --batch, described by one table of options (CommandLine.cpp):
// the parsing, "--name=value", the range checks, the usage errors' messages, the
// usage lines and --help all come from it.
#pragma once
#include <string>

#include "batch/BatchOptions.h"
#include "cli/OptionTable.h"

enum class EOverwriteMode { kDefault, kAsk, kAll, kNever };

enum class ECommandMode : unsigned {
    kFile = 1,   // skivcrop [OPTIONS] INPUT OUTPUT, skivcrop --info INPUT
    kBatch = 2,  // skivcrop --batch ...
};

// Everything the command line says, paths as typed.
struct CCommandLine {
    // What the crop or the run takes: in the single-file mode INPUT and OUTPUT
    // are files[0] and files[1], and the format is OUTPUT's extension's unless
    // --format is given; --kind's patterns are the pattern text, which stays
    // empty without --kind.
    CBatchRequest request;
    CGivenOptions given;
    bool bInfo = false;  // --info INPUT
    bool bFilesFrom = false;
    std::string strFilesFrom;  // "-" for standard input
    bool bNull = false;        // --null: the list's names end with a NUL byte, not a line break
    std::string strLike;       // the picture the conditions compare with
    EOverwriteMode nOverwrite = EOverwriteMode::kDefault;
    int nJobs = 0;  // 0: one per processor
};

enum class EParseResult {
    kRun,
    kHelp,        // --help: HelpText to standard output, exit status 0
    kUsageError,  // strError says what is wrong (empty: no arguments at all)
};

// Reads the arguments after the program name for the mode (--batch among them
// in the batch mode). A usage error's strError names the option (or the INPUT
// or OUTPUT) and what is wrong with it.
EParseResult ParseCommandLine(ECommandMode nMode, int argc, char** argv, CCommandLine& cmd, std::string& strError);

// The table itself, for the checks that hold for every option.
const COption* CommandLineOptions(size_t& nCount);

// The usage lines of the mode, which a usage error prints after its message.
std::string UsageText(ECommandMode nMode);
// The usage lines and every option of the mode with its value, help and range.
std::string HelpText(ECommandMode nMode);
