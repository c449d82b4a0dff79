// What a batch run works with: one record of the choices, made by the batch
// dialog and by the command line alike, and the run's own state that lives from
// the first file to the last.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePageNames.h"
#include "core/Rect.h"

class CDib;
class CProcessorPool;

// What is written: the values are the batch dialog's format radio index.
enum class EBatchFormat : int32_t {
    kBmp = 0,
    kPng = 1,
    // Any other value (a damaged setting, no radio chosen) is refused by the step.
};

// The target conditions: each file is compared with the picture on screen.
struct CBatchConditions {
    bool bConditions = false;  // the chain: colour and size need this one,
    bool bColorEqual = false;  // the pixel comparison needs all four
    bool bSizeEqual = false;
    bool bImageEqual = false;
    int32_t nImageRegion = 0;  // 1 everything outside the selection; any other value the ring
    int32_t nTolerance =
        0;  // of the pixel comparison: each channel may differ by this much (kMaxColorTolerance at most)
};

// How a step that needs nothing but the rectangle reads its picture.
enum class EBatchCropPath {
    kStreamed,      // streamed wherever it can be
    kWholePicture,  // loaded whole, then cropped (the tests' other way)
};

// The per-file inputs of a run; read only while the run goes on.
struct CBatchOptions {
    std::string strSaveFolder;
    std::string strSuffix;  // output-name template, "*" stands for the base name
    EBatchFormat nFormat = EBatchFormat::kBmp;
    bool bExcludeMargins = false;
    int32_t nColorPoint = 0;  // margin corner for the margin removal
    int32_t nMarginTolerance =
        0;  // how far a margin pixel may differ from the corner's colour (kMaxColorTolerance at most)
    CBatchConditions conditions;
    const CDib* pPicture = nullptr;  // the picture on screen, borrowed; needed only by the conditions
    CRect rcSelection;               // right and bottom exclusive
    bool bDryRun = false;            // write nothing; the log still shows what would be written
    EBatchCropPath nCropPath = EBatchCropPath::kStreamed;
    // The processors the workers hold and the saves take helpers from: the
    // machine's when null.
    CProcessorPool* pProcessors = nullptr;
};

// How a run with several workers keeps its pictures within memory: a file starts
// only while its picture fits beside the pictures of the files in flight, and one
// too large for the budget alone starts once it is alone. A run on one worker
// holds one picture at a time and asks neither.
struct CBatchMemoryPolicy {
    // The bytes the source's picture will take once loaded: by default told from
    // its header, or four times the file for a plug-in's format (0 when it cannot
    // be told).
    std::function<uint64_t(const std::string& strSourcePath)> pictureBytes = FromHeader;
    // What the pictures in flight may take together: by default half of what the
    // machine holds, or in the 32-bit build of the address space, whichever is less.
    uint64_t nBudget = HalfOfMachine();

    static uint64_t FromHeader(const std::string& strSourcePath);
    static uint64_t HalfOfMachine();
};

// A whole run: which files it takes and what it makes of each.
struct CBatchRequest {
    bool bFolderMode = true;
    std::string strTargetFolder;  // folder mode
    // Folder mode: the kind's pattern list with ";" appended ("*.bmp;*.png;",
    // "*.*;"), empty when no kind was found (FindKindPatternText).
    std::string strPatternText;
    std::vector<std::string> files;  // files mode: paths in the order they are processed
    // Files mode: for files[k], a name no path of the program reaches (the name
    // came from outside, core/CodePageNames.h); empty or shorter when all are fine.
    std::vector<ENameProblem> fileProblems;
    CBatchOptions options;
    CBatchMemoryPolicy memory;
};

// State carried from one file to the next.
struct CBatchRunState {
    bool bOverwriteAll = false;  // set by the answer "overwrite all"
    int nSaved = 0;
};
