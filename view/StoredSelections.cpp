/*
 * Keeps a rectangle as a readable label, a semicolon and four numbers, and reads back only the
 * numbers. Storing and recalling both turn a command id into a zero-based slot index and check it
 * against the clamped count before touching the array.
 */
#include "view/StoredSelections.h"

#include <cstring>

#include "core/IntegerText.h"
#include "document/SelectionRecord.h"

const char* const kNoOverlapMessage = "選択範囲が画像と重なりません";

std::string FormatStoredSelection(const CRect& rc) {
    return FormatSelectionLabel(rc) + ";" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom);
}

CRect ParseStoredSelection(const char* pszText) {
    if (pszText == nullptr) return CRect();
    const char* p = std::strchr(pszText, ';');
    p = p ? p + 1 : pszText;
    int32_t v[4];
    v[0] = LeadingInteger(p);
    for (int i = 1; i < 4; ++i) {
        // Without another comma p stays put and the same number is read again: "5,6" gives 5, 6,
        // 6, 6, an empty rectangle.
        if (const char* pComma = std::strchr(p, ',')) p = pComma + 1;
        v[i] = LeadingInteger(p);
    }
    return CRect(v[0], v[1], v[2], v[3]);
}

bool RecallStoredSelection(const char* pszText, const CRect& rcImage, CRect& rcOut) {
    CRect rc;
    if (!rc.IntersectRect(ParseStoredSelection(pszText), rcImage)) return false;
    rcOut = rc;
    return true;
}

namespace {

// A count from edited settings is held to the slots that exist.
int ClampedCount(int nCount) {
    if (nCount < 0) return 0;
    return nCount > STORED_SELECTION_SLOTS ? STORED_SELECTION_SLOTS : nCount;
}

}  // namespace

bool StoreSelection(std::string* pSlots, int& nCount, int32_t nCommandId, const CRect& rc) {
    const int nUsed = ClampedCount(nCount);
    const int64_t i = static_cast<int64_t>(nCommandId) - ID_STORE_SELECTION_FIRST;
    // With three slots used, index 3 is the new one and 4 is refused, so the list has no gaps.
    // When every slot is used, the slot limit rules out a new one.
    if (pSlots == nullptr || i < 0 || i >= STORED_SELECTION_SLOTS || i > nUsed) return false;
    pSlots[i] = FormatStoredSelection(rc);
    nCount = i == nUsed ? nUsed + 1 : nUsed;
    return true;
}

const char* StoredSelectionForCommand(const std::string* pSlots, int nCount, int32_t nCommandId) {
    const int64_t i = static_cast<int64_t>(nCommandId) - ID_RECALL_SELECTION_FIRST;
    if (pSlots == nullptr || i < 0 || i >= ClampedCount(nCount)) return nullptr;
    // Points into the slot's own string, so it is valid only until that slot is changed or
    // destroyed.
    return pSlots[i].c_str();
}
