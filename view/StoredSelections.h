// Stored selections: the text form a stored rectangle is kept in, reading it back
// leniently, storing into one of the sixteen slots and recalling onto the current
// picture. The slots themselves are settings; their submenus are the frame's.
#pragma once
#include <cstdint>
#include <string>

#include "core/Rect.h"
#include "res/resource.h"  // the slot count and the two command ranges

// "%d x %d : (%d, %d) - (%d, %d);%d,%d,%d,%d": the label (width, height, left, top,
// inclusive bottom-right), then the rectangle itself, right and bottom exclusive.
std::string FormatStoredSelection(const CRect& rc);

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

// OnStoreSelection on the application's slots (m_strPutSize, m_nPutSizeCount):
// writes rc's text into the command's slot; the slot just after the used ones
// (the "new" item) extends the list by one. False for an id outside the store
// range or past the "new" slot: the list is then unchanged.
bool StoreSelection(std::string* pSlots, int& nCount, int32_t nCommandId, const CRect& rc);

// OnRecallSelection's slot text for a command; null for an id outside the recall
// range or a slot not in use.
const char* StoredSelectionForCommand(const std::string* pSlots, int nCount, int32_t nCommandId);
