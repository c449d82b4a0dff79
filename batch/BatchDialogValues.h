// The batch dialog's values without its window: what it takes from the settings
// when it opens and gives back when it closes, the kinds of file it offers, the
// chain of the target conditions, and its file list's rule
// for names. Portable, so the rules are tested natively.
#pragma once
#include <string>
#include <vector>

#include "batch/BatchOptions.h"

class CSettings;

// The members of the batch dialog that persist between uses.
struct CBatchDialogValues {
    int nTargetMode = 0;          // 1 files mode; anything else folder mode
    std::string strTargetFolder;  // starts as the working folder; never stored back
    int nKindIndex = 0;           // entry of the kind list (0-based)
    std::string strTargetFileFolder;
    std::string strSaveFolder;
    int nFormat = 0;  // 0 BMP, 1 PNG, -1 none (0-based)
    std::string strSuffix;
    CBatchConditions conditions;  // the region is kept as stored; the run reads what is not 1 as the ring
    bool bExcludeMargins = false;
};

// The settings' filter indexes are 1-based, the dialog's lists 0-based.
CBatchDialogValues BatchValuesFromSettings(const CSettings& settings);
// Everything but the target folder, which follows the pictures opened instead.
void BatchValuesToSettings(const CBatchDialogValues& values, CSettings& settings);

// The descriptions of the filter's entries, in order: the kind list.
std::vector<std::string> BatchKindNames(const std::string& strFilter);

// Which conditions are in force (and their controls enabled): colour and size
// need the first flag, the pixel comparison all three before it, and its region
// all four. A disabled condition keeps its value and is simply not in force.
struct CConditionChain {
    bool bColorAndSize;
    bool bImage;
    bool bRegion;
};
CConditionChain ConditionChain(const CBatchConditions& conditions);

// The conditions as the batch dialog and the conditions dialog hold them, in
// members of the same names, and as one record.
template <class TDialog>
CBatchConditions ConditionsOf(const TDialog& dlg) {
    CBatchConditions c;
    c.bConditions = dlg.m_bConditions;
    c.bColorEqual = dlg.m_bColorEqual;
    c.bSizeEqual = dlg.m_bSizeEqual;
    c.bImageEqual = dlg.m_bImageEqual;
    c.nImageRegion = dlg.m_nImageRegion;
    c.nTolerance = dlg.m_nImageTolerance;
    return c;
}
template <class TDialog>
void SetConditionsOf(TDialog& dlg, const CBatchConditions& c) {
    dlg.m_bConditions = c.bConditions;
    dlg.m_bColorEqual = c.bColorEqual;
    dlg.m_bSizeEqual = c.bSizeEqual;
    dlg.m_bImageEqual = c.bImageEqual;
    dlg.m_nImageRegion = c.nImageRegion;
    dlg.m_nImageTolerance = c.nTolerance;
}

// The margin rule a run of the dialog takes, for the line beside its margin
// check box: the corner whose colour is the margin's, as the margin search reads
// the index (MarginCornerOf), and the tolerance held to its range, as in
// "左上点・許容差 20".
std::string BatchMarginRuleText(int32_t nCorner, int32_t nTolerance);

// A path goes into the file list unless the list holds it already in any letter
// case (A to Z folded, byte by byte).
bool BatchListHasPath(const std::vector<std::string>& entries, const std::string& strPath);
