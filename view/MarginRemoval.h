// Margin removal: which corner pixel gives the margin colour, and how the margin
// search on the picture becomes the selection. The search itself is
// CDib::FindMargins; the view's OnEditRemoveMargins runs the dialog, then this.
#pragma once
#include <cstdint>
#include <functional>

#include "core/Margins.h"
#include "core/Rect.h"
#include "document/SelectionRecord.h"

class CDib;

// The corner radio buttons IDC_MARGIN_TOP_LEFT to IDC_MARGIN_BOTTOM_RIGHT, in the
// order of their index m_nCorner (the ColorPoint setting, kCornerTopLeft to
// kCornerBottomRight).

// The radio index the dialog opens with for a ColorPoint value: -1 (no button
// selected) for a value outside 0 to 3.
int32_t MarginDialogCorner(int32_t nColorPoint);

extern const char* const kNothingToSelectMessage;  // "選択できる部分がありません"

struct CMarginRemovalResult {
    bool bChanged = false;    // false: show kNothingToSelectMessage, change nothing
    CSelectionRecord record;  // the record after the command
};

// The search, as CDib::FindMargins offers it: shrinks rc in place, returns
// non-zero when something is left.
using MarginFinder = std::function<int32_t(CRect& rc, int32_t nCorner)>;

// OnEditRemoveMargins after the dialog's OK: the search starts from the current
// selection, or the whole picture without one. A result that is empty or reaches
// outside the picture never becomes the selection.
CMarginRemovalResult RemoveMargins(const CSelectionRecord& record, int32_t nColorPoint, const MarginFinder& find);
// The same on the document's picture, with the tolerance of the margin colour
// (the ColorPointTolerance setting).
CMarginRemovalResult RemoveMargins(const CSelectionRecord& record, int32_t nColorPoint, const CDib& dib,
                                   int32_t nTolerance = 0);
