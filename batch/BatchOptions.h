// What a batch run works with: the inputs the batch dialog (or the command line)
// gathers, and the run's own state that lives from the first file to the last.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"

class CDib;

// The per-file inputs of a run; read only while the run goes on.
struct CBatchOptions {
    std::string strSaveFolder;
    std::string strSuffix;  // output-name template, "*" stands for the base name
    int32_t nFormat = 0;    // 0 BMP, 1 PNG, anything else is refused by the step
    bool bExcludeMargins = false;
    bool bConditions = false;  // the chain: colour and size need this one,
    bool bColorEqual = false;  // the pixel comparison needs all four
    bool bSizeEqual = false;
    bool bImageEqual = false;
    int32_t nImageRegion = 0;        // 1 everything outside the selection; any other value the ring
    const CDib* pPicture = nullptr;  // the picture on screen, borrowed; needed only by the conditions
    CRect rcSelection;               // right and bottom exclusive
    int32_t nColorPoint = 0;         // margin corner for the margin removal
    bool bDryRun = false;            // write nothing; the log still shows what would be written
};

// Which files a run takes: the batch dialog's target controls as plain values.
struct CBatchRequest {
    bool bFolderMode = true;
    std::string strTargetFolder;     // folder mode
    std::string strKind;             // folder mode: the kind box's edit text
    size_t nKindEntries = 0;         // folder mode: how many entries the kind box lists
    std::string strFilter;           // the Open filter text the kinds come from
    std::vector<std::string> files;  // files mode: full paths, in the list's (sorted) order;
                                     // the list cannot change while its dialog is hidden
    CBatchOptions options;
};

// State carried from one file to the next. One per run; workers that process files
// of one run side by side each keep their own and add the counts up afterwards.
struct CBatchRunState {
    bool bOverwriteAll = false;  // set by the answer "overwrite all"
    int nSaved = 0;
};
