/*
 * Keeps the selection flag and the two rectangles in agreement and words them for the status line.
 * Whenever m_rcImage changes, ClearSelection follows, so no selection outlives the rectangle it
 * was checked against. SetSelection checks first and writes afterwards, which leaves the record
 * whole on refusal.
 */
#include "document/SelectionRecord.h"

bool CSelectionRecord::IsValidSelection(const CRect& rc) const {
    return !rc.IsRectEmpty() && rc.left >= m_rcImage.left && rc.top >= m_rcImage.top && rc.right <= m_rcImage.right &&
           rc.bottom <= m_rcImage.bottom;
}

bool CSelectionRecord::SetSelection(const CRect& rc) {
    if (!IsValidSelection(rc)) return false;
    m_rcSelection = rc;
    m_bSelected = 1;
    return true;
}

void CSelectionRecord::ClearSelection() {
    m_bSelected = 0;
    m_rcSelection = m_rcImage;
}

void CSelectionRecord::ForgetPicture() {
    // Must come before ClearSelection, which copies m_rcImage into the selection.
    m_rcImage = CRect();
    ClearSelection();
}

bool CSelectionRecord::ApplyCarryOver(bool bEnclosureSuccession, int32_t nWidth, int32_t nHeight) {
    // m_rcImage still describes the previous picture here; as it starts at (0, 0), its right and
    // bottom are that picture's width and height.
    if (bEnclosureSuccession && m_bSelected && nWidth == m_rcImage.right && nHeight == m_rcImage.bottom) return true;
    m_rcImage.SetRect(0, 0, nWidth, nHeight);
    ClearSelection();
    return false;
}

std::string FormatSelectionLabel(const CRect& rc) {
    // Widened so that no rectangle, however odd, overflows the arithmetic.
    auto n = [](long long v) { return std::to_string(v); };
    const long long l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // Left 10, top 20, right 110, bottom 70 gives "100 x 50 : (10, 20) - (109, 69)".
    return n(r - l) + " x " + n(b - t) + " : (" + n(l) + ", " + n(t) + ") - (" + n(r - 1) + ", " + n(b - 1) + ")";
}

std::string CSelectionRecord::StatusText() const {
    if (!m_bSelected) return " 選択範囲なし";
    return " " + FormatSelectionLabel(m_rcSelection);
}
