// The items of the two stored-selection submenus of the Edit menu, worked out from
// the stored list so the frame only has to append them. Portable.
#pragma once
#include <string>
#include <vector>

constexpr const char* kRecallMenuText = "選択範囲の呼び出し(&G)";
constexpr const char* kStoreMenuText = "選択範囲の記憶(&P)";
constexpr const char* kStoreNewItemText = "新規(&N)";

// The Edit menu's positions the frame works with.
constexpr int kEditMenuPosition = 1;       // in the menu bar
constexpr int kRecallSubmenuPosition = 2;  // in the Edit menu
constexpr int kStoreSubmenuPosition = 3;

// One item of a submenu the frame builds: a separator, or a command with its text.
struct CMenuEntry {
    bool bSeparator = false;
    unsigned nId = 0;
    std::string strText;
};

// The menu label of one stored text: the part before its first ";", empty when
// there is none. Double-byte aware.
std::string StoredSelectionMenuLabel(const std::string& strText);

// The recall submenu: slot i as command ID_RECALL_SELECTION_FIRST + i. Empty for
// no slots.
std::vector<CMenuEntry> BuildRecallMenuItems(int nCount, const std::string* pSlots);

// Whether the two submenus can be opened: recalling needs a picture to put the
// rectangle on, storing a selection to store.
struct CStoredSubmenuState {
    bool bRecall = false;
    bool bStore = false;
};
CStoredSubmenuState StoredSubmenuState(bool bPicture, bool bSelected);

// The store submenu: slot i as command ID_STORE_SELECTION_FIRST + i, then while
// fewer than sixteen are in use a separator (only after some slots) and "新規(&N)"
// with ID_STORE_SELECTION_FIRST + count.
std::vector<CMenuEntry> BuildStoreMenuItems(int nCount, const std::string* pSlots);
