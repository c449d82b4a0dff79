/*
 * Turns the stored selection texts into lists of menu entries, without touching a real menu. Both
 * builders limit the count to the slots there are and number the commands by slot, so a handler
 * can get the slot back by subtracting the first number.
 */
#include "app/StoredSelectionMenu.h"

#include "core/Mbcs.h"
#include "res/resource.h"

namespace {

// A count from the settings is at most sixteen already; holding it here too keeps
// a stray value from reaching past the slots.
int Clamp(int n) { return n < 0 ? 0 : n > STORED_SELECTION_SLOTS ? STORED_SELECTION_SLOTS : n; }

}  // namespace

// "abc;1;2" gives "abc". A text that starts with the semicolon gives an empty label, just as one
// without any does.
std::string StoredSelectionMenuLabel(const std::string& strText) {
    size_t n = MbcsFind(strText, ';');
    return n == std::string::npos ? std::string() : strText.substr(0, n);
}

std::vector<CMenuEntry> BuildRecallMenuItems(int nCount, const std::string* pSlots) {
    std::vector<CMenuEntry> items;
    for (int i = 0; i < Clamp(nCount); ++i)
        items.push_back(
            {false, static_cast<unsigned>(ID_RECALL_SELECTION_FIRST + i), StoredSelectionMenuLabel(pSlots[i])});
    return items;
}

std::vector<CMenuEntry> BuildStoreMenuItems(int nCount, const std::string* pSlots) {
    int n = Clamp(nCount);
    std::vector<CMenuEntry> items;
    for (int i = 0; i < n; ++i)
        items.push_back(
            {false, static_cast<unsigned>(ID_STORE_SELECTION_FIRST + i), StoredSelectionMenuLabel(pSlots[i])});
    // With 0 slots used the menu holds only the new item, as command first + 0. With 3 it holds
    // three slots, a separator and the new item as first + 3. When all slots are used, both extras
    // are left out.
    if (n < STORED_SELECTION_SLOTS) {
        if (n > 0) items.push_back({true, 0, std::string()});
        items.push_back({false, static_cast<unsigned>(ID_STORE_SELECTION_FIRST + n), kStoreNewItemText});
    }
    return items;
}

CStoredSubmenuState StoredSubmenuState(bool bPicture, bool bSelected) {
    CStoredSubmenuState state;
    state.bRecall = bPicture;
    state.bStore = bPicture && bSelected;
    return state;
}
