// The command table of the view's selection editing: the sixteen step keys, clear,
// carry-over, the range dialog, margin removal and the stored selections. The
// handlers live in ViewKeys_win.cpp, ViewMouse_win.cpp and
// ViewSelectionCommands_win.cpp.
#include "view/BMPSkivView.h"

#include "res/resource.h"
#include "view/SelectionSteps.h"
#include "view/StoredSelections.h"

void CBMPSkivView::RegisterEditingCommands() {
    for (UINT nID = ID_RESIZE_LEFT; nID <= ID_RESIZE_DOWN32; ++nID) {
        const CSelectionStepCommand* pStep = FindSelectionStepCommand(static_cast<int32_t>(nID));
        if (!pStep) continue;
        AddCommandRange(nID, nID, &CBMPSkivView::OnSelectionStep);
        // The one-pixel steps grey without a selection (menu, tool bar and key);
        // the 32-pixel ones are always enabled and do nothing without one.
        if (pStep->bNeedsSelection) AddUpdate(nID, &CBMPSkivView::OnUpdateNeedSelection);
    }
    AddCommand(ID_EDIT_CLEAR_SELECTION, &CBMPSkivView::OnEditClearSelection);
    AddUpdate(ID_EDIT_CLEAR_SELECTION, &CBMPSkivView::OnUpdateNeedSelection);
    AddCommand(ID_FILE_ENCLOSURE_SUCCESSION, &CBMPSkivView::OnFileEnclosureSuccession);
    AddUpdate(ID_FILE_ENCLOSURE_SUCCESSION, &CBMPSkivView::OnUpdateFileEnclosureSuccession);

    AddCommand(ID_EDIT_SELECT_RANGE, &CBMPSkivView::OnEditSelectRange);
    AddCommand(ID_EDIT_REMOVE_MARGINS, &CBMPSkivView::OnEditRemoveMargins);
    AddUpdate(ID_EDIT_REMOVE_MARGINS, &CBMPSkivView::OnUpdateEditRemoveMargins);
    AddCommandRange(ID_RECALL_SELECTION_FIRST, ID_RECALL_SELECTION_LAST, &CBMPSkivView::OnRecallSelection);
    AddCommandRange(ID_STORE_SELECTION_FIRST, ID_STORE_SELECTION_LAST, &CBMPSkivView::OnStoreSelection);
}
