// Stored selections: the text form a stored rectangle is kept in, reading it back
// leniently, storing into one of the sixteen slots, recalling onto the current
// picture, and the items of the two submenus that list them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"

constexpr int32_t kStoredSelectionSlots = 16;
constexpr int32_t kIdRecallSelectionFirst = 1024;  // 1024..1039: recall slot i
constexpr int32_t kIdStoreSelectionFirst = 1040;   // 1040..1055: store into slot i
static_assert(kIdStoreSelectionFirst - kIdRecallSelectionFirst == kStoredSelectionSlots,
              "the recall and store ranges hold sixteen commands each");

// What a slot reads as when the settings hold no text for it.
extern const char* const kDefaultStoredSelection;  // "640 x 480 : (0, 0) - (639, 479);0,0,640,480"

// "%d x %d : (%d, %d) - (%d, %d);%d,%d,%d,%d": the label (width, height, left, top,
// inclusive bottom-right), then the rectangle itself, right and bottom exclusive.
std::string FormatStoredSelection(const CRect& rc);

// The menu label: the text before the first ";" (all of it when there is none).
std::string StoredSelectionLabel(const std::string& strText);

// The rectangle of a stored text, read leniently: from after the first ";" (or
// the beginning), left; then top, right and bottom each after the next ","
// (staying put when there is none). Every value is a leading integer (blanks,
// sign, digits); no digits read as 0, values beyond 32 bits as the nearest limit.
CRect ParseStoredSelection(const char* pszText);

// The recalled rectangle clipped to the picture. False, with rcOut untouched, when
// nothing of it overlaps the picture (also for an empty stored rectangle): the
// caller then shows kNoOverlapMessage and changes nothing.
bool RecallStoredSelection(const char* pszText, const CRect& rcImage, CRect& rcOut);
extern const char* const kNoOverlapMessage;  // "選択範囲が画像と重なりません"

// The list of stored selections as the application holds it.
struct CStoredSelectionList {
    std::string m_strPutSize[kStoredSelectionSlots];
    int32_t m_nPutSizeCount = 0;
};

// A count read from edited settings is held to 0..16 (the slots that exist).
int32_t NormalizeStoredSelectionCount(int32_t nCount);

// OnStoreSelection: writes rc's text into the slot of the command; the slot just
// after the used ones ("new") extends the list by one. False for an id outside the
// store range or past the "new" slot: the list is then unchanged.
bool StoreSelection(CStoredSelectionList& list, int32_t nCommandId, const CRect& rc);

// OnRecallSelection's slot text for a command; null for an id outside the range
// or a slot not in use.
const char* StoredSelectionForCommand(const CStoredSelectionList& list, int32_t nCommandId);

// One item of the recall or the store submenu.
struct CStoredSelectionMenuItem {
    bool bSeparator = false;
    int32_t nCommandId = 0;
    std::string strText;
};
// The recall submenu: one item per slot in use.
std::vector<CStoredSelectionMenuItem> RecallMenuItems(const CStoredSelectionList& list);
// The store submenu: one item per slot in use, then while fewer than sixteen are
// used a "新規(&N)" item for the next slot, after a separator when any precede it.
std::vector<CStoredSelectionMenuItem> StoreMenuItems(const CStoredSelectionList& list);
