// Before a batch run: the checks of the inputs in their order, the kind's pattern
// text out of the Open filter, and the folder's target list.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "folder/NameList.h"

extern const char kBatchNoTargetFolder[];
extern const char kBatchBadKind[];
extern const char kBatchNoTargetFiles[];
extern const char kBatchNoSaveFolder[];
extern const char kBatchBadSuffix[];

// The pattern text ("*.bmp;*.png;", "*.*;") of the kind whose description equals
// strKind byte for byte, looking at no more than nEntries pairs of the filter.
// False when no description matches.
bool FindKindPatternText(const std::string& strFilter, const std::string& strKind, size_t nEntries,
                         std::string& strPatternText);

// The five checks in order; null when the run may start (the folder mode's pattern
// text is then in strPatternText), else the message to show.
const char* ValidateBatchRequest(const CBatchRequest& request, std::string& strPatternText);

// The folder's file names (no folder) that the pattern text accepts, in listing
// order; folders are never taken. Empty when the folder cannot be listed.
// The names are kept in one block: a run over a huge folder holds little more than
// the bytes of the names it takes.
CNameList BuildTargetList(const std::string& strFolder, const std::string& strPatternText);
