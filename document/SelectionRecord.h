// The selection record of the open picture: the flag, the selected rectangle and
// the whole picture's rectangle, with the status text that shows it and the rule
// that decides whether a selection survives the opening of the next picture.
// Portable: the document holds one of these (its members keep their names), the
// editing code and the batch dialog read and change it through the calls below.
#pragma once
#include <cstdint>
#include <string>

#include "core/Rect.h"

// Rectangles are in picture pixels, right and bottom exclusive.
//
// Invariants, kept by every call here:
//  - m_bSelected == 0  ->  m_rcSelection == m_rcImage (no selection is the whole
//    picture, never an empty rectangle);
//  - m_bSelected != 0  ->  m_rcSelection is non-empty and inside m_rcImage.
struct CSelectionRecord {
    int m_bSelected = 0;  // BOOL: non-zero while a selection exists
    CRect m_rcSelection;  // the selection (or the whole picture without one)
    CRect m_rcImage;      // (0, 0, width, height) of the picture opened last

    // True when rc is a selection the record may hold for the current picture:
    // non-empty and inside m_rcImage.
    bool IsValidSelection(const CRect& rc) const;

    // Makes rc the selection. Refuses (returns false, record unchanged) a
    // rectangle that is empty or reaches outside the picture.
    bool SetSelection(const CRect& rc);

    // No selection: the flag at zero and the rectangle at the whole picture.
    void ClearSelection();

    // The picture could not be read: whatever was selected is gone.
    void OnReadFailed() { ClearSelection(); }

    // The document was emptied (a new document): no picture, so no selection and
    // nothing for carry-over to keep when the next picture comes.
    void ForgetPicture();

    // After a new picture of nWidth x nHeight was read successfully. The selection
    // is kept only when carry-over is on, a selection exists and the new picture
    // has exactly the previous one's size; otherwise the record starts afresh on
    // the new picture. Returns true when the selection was kept.
    bool ApplyCarryOver(bool bEnclosureSuccession, int32_t nWidth, int32_t nHeight);

    // " %d x %d : (%d, %d) - (%d, %d)" of the selection (width, height, left,
    // top and the inclusive bottom-right pixel), or " 選択範囲なし" without one.
    std::string StatusText() const;
};

// "%d x %d : (%d, %d) - (%d, %d)" of rc without the leading blank: width, height,
// left, top, right - 1, bottom - 1. The stored selections label themselves with it.
std::string FormatSelectionLabel(const CRect& rc);
