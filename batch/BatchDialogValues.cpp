/*
 * Converts the batch dialog's values from and to the settings, works out which conditions are in
 * force, and supplies the dialog's list entries and margin text. The two conversions mirror each
 * other except for the target folder, which is only read, so a new persistent value has to be
 * added to both.
 */
#include "batch/BatchDialogValues.h"

#include "core/Margins.h"
#include "core/Mbcs.h"
#include "folder/OpenFilter.h"
#include "settings/Settings.h"

CBatchDialogValues BatchValuesFromSettings(const CSettings& s) {
    CBatchDialogValues v;
    v.nTargetMode = s.m_nTargetMode;
    v.strTargetFolder = s.m_szCurrentDirectory;
    v.nKindIndex = s.m_nLoadFilterIndex - 1;
    v.strTargetFileFolder = s.m_strTargetFileDirectory;
    v.strSaveFolder = s.m_strBatchSaveDirectory;
    // A stored 2 becomes 1, PNG, and a stored 0 becomes -1, no format. Saving adds the 1 back, so
    // both survive the round trip.
    v.nFormat = s.m_nSaveFilterIndex - 1;
    v.strSuffix = s.m_strSaveFilenamePlus;
    v.conditions.bConditions = s.m_bBatchOption != 0;
    v.conditions.bColorEqual = s.m_bColorEqual != 0;
    v.conditions.bSizeEqual = s.m_bSizeEqual != 0;
    v.conditions.bImageEqual = s.m_bImageEqual != 0;
    v.conditions.nImageRegion = s.m_nRadioButtonImageEqual;
    v.conditions.nTolerance = s.m_nImageEqualTolerance;
    v.bExcludeMargins = s.m_bInsideImageFrame != 0;
    return v;
}

void BatchValuesToSettings(const CBatchDialogValues& v, CSettings& s) {
    s.m_nTargetMode = v.nTargetMode;
    s.m_nLoadFilterIndex = v.nKindIndex + 1;
    s.m_strTargetFileDirectory = v.strTargetFileFolder;
    s.m_strBatchSaveDirectory = v.strSaveFolder;
    s.m_nSaveFilterIndex = v.nFormat + 1;
    s.m_strSaveFilenamePlus = v.strSuffix;
    s.m_bBatchOption = v.conditions.bConditions ? 1 : 0;
    s.m_bColorEqual = v.conditions.bColorEqual ? 1 : 0;
    s.m_bSizeEqual = v.conditions.bSizeEqual ? 1 : 0;
    s.m_bImageEqual = v.conditions.bImageEqual ? 1 : 0;
    s.m_nRadioButtonImageEqual = v.conditions.nImageRegion;
    s.m_nImageEqualTolerance = v.conditions.nTolerance;
    s.m_bInsideImageFrame = v.bExcludeMargins ? 1 : 0;
}

std::vector<std::string> BatchKindNames(const std::string& strFilter) {
    std::vector<std::string> names;
    for (const CPluginFileType& pair : SplitFilter(strFilter)) names.push_back(pair.strDescription);
    return names;
}

// Each link includes the one before it, so a later flag alone has no effect: with bConditions off,
// all three results are false whatever else is ticked.
CConditionChain ConditionChain(const CBatchConditions& cond) {
    CConditionChain c;
    c.bColorAndSize = cond.bConditions;
    c.bImage = c.bColorAndSize && cond.bColorEqual && cond.bSizeEqual;
    c.bRegion = c.bImage && cond.bImageEqual;
    return c;
}

// Only the text is compared, so two different spellings of one file's path count as two entries.
bool BatchListHasPath(const std::vector<std::string>& entries, const std::string& strPath) {
    for (const std::string& e : entries)
        if (EqualNoCaseAscii(e, strPath)) return true;
    return false;
}

std::string BatchMarginRuleText(int32_t nCorner, int32_t nTolerance) {
    // The margin dialog's corner buttons, without their "のピクセル".
    static const char* const s_apszCorners[] = {"左上点", "右上点", "左下点", "右下点"};
    // The result of MarginCornerOf indexes the array directly, so the texts must stay in the order
    // of its corner numbers.
    return std::string(s_apszCorners[MarginCornerOf(nCorner)]) + "・許容差 " +
           std::to_string(ClampColorTolerance(nTolerance));
}
