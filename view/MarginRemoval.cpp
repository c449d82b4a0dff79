#include "view/MarginRemoval.h"

#include "formats/Dib.h"

const char* const kNothingToSelectMessage = "選択できる部分がありません";

int32_t MarginDialogCorner(int32_t nColorPoint) {
    return nColorPoint >= kCornerTopLeft && nColorPoint <= kCornerBottomRight ? nColorPoint : -1;
}

CMarginRemovalResult RemoveMargins(const CSelectionRecord& record, int32_t nColorPoint, const MarginFinder& find) {
    CMarginRemovalResult result;
    result.record = record;
    if (!find) return result;
    CRect rc = record.m_rcSelection;
    if (!find(rc, nColorPoint)) return result;
    // The record refuses what it may not hold, so a search that reported success
    // with an empty or stray rectangle leaves the selection as it was.
    result.bChanged = result.record.SetSelection(rc);
    return result;
}

CMarginRemovalResult RemoveMargins(const CSelectionRecord& record, int32_t nColorPoint, const CDib& dib,
                                   int32_t nTolerance) {
    if (dib.IsEmpty()) {
        CMarginRemovalResult result;
        result.record = record;
        return result;
    }
    return RemoveMargins(record, nColorPoint, [&dib, nTolerance](CRect& rc, int32_t nCorner) {
        return dib.FindMargins(rc, nCorner, nTolerance);
    });
}
