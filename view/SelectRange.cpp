/*
 * Turns typed numbers into the selection rectangle and back. The fields keep right and bottom as
 * inclusive pixels while m_rcResult keeps them exclusive, so every crossing between the two adds
 * or subtracts one. Begin, InitFields and EndInit run in that order; after that OnFieldChange
 * reads the edits and recalculates the dependent pair, and CheckOk judges m_rcResult. Sums are
 * formed in 64 bits and saturated, so extreme typed values stay at the 32-bit limit instead of
 * wrapping.
 */
#include "view/SelectRange.h"

const char* const kExceedsPictureMessage = "選択範囲が画像サイズを超えています";
const char* const kRangeRefusedMessage = "選択範囲の幅と高さは1以上、左上は画像の中にしてください";

namespace {

int32_t s_nLastMode = kRangeModeCoordinates;

// For a picture 40000 pixels wide the last column, 39999, becomes 32767; a bare cast would give
// -25537.
int16_t Spin16(int64_t v) {
    // A spin control holds 16-bit bounds; a larger picture is held at the limit
    // rather than wrapped into a range that runs the wrong way.
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(v);
}

}  // namespace

int32_t GetLastSelectRangeMode() { return s_nLastMode; }

void SetLastSelectRangeMode(int32_t nMode) { s_nLastMode = nMode; }

void CSelectRangeData::Begin(const CRect& rcImage, const CRect& rcSelection, int32_t nMode) {
    m_rcImage = rcImage;
    m_rcResult = rcSelection;
    m_nMode = nMode;
}

// A rectangle with left 10 and right 20 fills the fields with left 10, right 19 and width 10.
void CSelectRangeData::InitFields() {
    m_nLeft = m_rcResult.left;
    m_nTop = m_rcResult.top;
    m_nRight = SaturateToInt32(static_cast<int64_t>(m_rcResult.right) - 1);
    m_nBottom = SaturateToInt32(static_cast<int64_t>(m_rcResult.bottom) - 1);
    m_nWidth = SaturateToInt32(static_cast<int64_t>(m_rcResult.right) - m_rcResult.left);
    m_nHeight = SaturateToInt32(static_cast<int64_t>(m_rcResult.bottom) - m_rcResult.top);
    m_bExchangeAll = 0;
}

std::vector<int32_t> CSelectRangeData::ExchangedEdits() const {
    if (m_bInitializing || m_bExchangeAll)
        return {IDC_RANGE_LEFT, IDC_RANGE_TOP, IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM, IDC_RANGE_HEIGHT, IDC_RANGE_WIDTH};
    // Outside a full exchange only the pair derived from the typed values is covered. Writing back
    // the other edits would disturb the one the user is typing in.
    if (m_nMode == kRangeModeSize) return {IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM};
    return {IDC_RANGE_HEIGHT, IDC_RANGE_WIDTH};
}

int32_t* CSelectRangeData::Field(int32_t nEditId) {
    switch (nEditId) {
    case IDC_RANGE_LEFT: return &m_nLeft;
    case IDC_RANGE_TOP: return &m_nTop;
    case IDC_RANGE_RIGHT: return &m_nRight;
    case IDC_RANGE_BOTTOM: return &m_nBottom;
    case IDC_RANGE_WIDTH: return &m_nWidth;
    case IDC_RANGE_HEIGHT: return &m_nHeight;
    default: return nullptr;
    }
}

bool CSelectRangeData::IsControlEnabledInMode(int32_t nControlId, int32_t nMode) {
    const bool bCoordinates = nMode == kRangeModeCoordinates;
    switch (nControlId) {
    case IDC_RANGE_RIGHT:
    case IDC_RANGE_BOTTOM:
    case IDC_SPIN_RIGHT:
    case IDC_SPIN_BOTTOM: return bCoordinates;
    case IDC_RANGE_WIDTH:
    case IDC_RANGE_HEIGHT:
    case IDC_SPIN_WIDTH:
    case IDC_SPIN_HEIGHT: return !bCoordinates;
    default: return true;
    }
}

std::vector<CSpinRange> CSelectRangeData::SpinRanges() const {
    const int64_t W = m_rcImage.Width(), H = m_rcImage.Height();
    if (m_nMode == kRangeModeSize) {
        // The position and the size limit each other: with W 100 and width 30, left may spin up to
        // 70, and with left 70, width up to 30.
        return {{IDC_SPIN_LEFT, 0, Spin16(W - m_nWidth)},
                {IDC_SPIN_TOP, 0, Spin16(H - m_nHeight)},
                {IDC_SPIN_WIDTH, 1, Spin16(W - m_nLeft)},
                {IDC_SPIN_HEIGHT, 1, Spin16(H - m_nTop)}};
    }
    // Each edge is the other's bound, so the spins cannot carry left past right or top past
    // bottom.
    return {{IDC_SPIN_LEFT, 0, Spin16(m_nRight)},
            {IDC_SPIN_TOP, 0, Spin16(m_nBottom)},
            {IDC_SPIN_RIGHT, Spin16(m_nLeft), Spin16(W - 1)},
            {IDC_SPIN_BOTTOM, Spin16(m_nTop), Spin16(H - 1)}};
}

int32_t CSelectRangeData::ReadFields(const EditText& text, int32_t nRadioMode) {
    // The list is built once, under the old mode, since m_nMode changes only after the loop. Edits
    // read before a failing one have already stored their new values.
    for (int32_t nId : ExchangedEdits()) {
        int32_t nValue = 0;
        if (!ParseWholeInteger(text ? text(nId).c_str() : "", nValue)) return nId;
        *Field(nId) = nValue;
    }
    m_nMode = nRadioMode;
    return 0;
}

int32_t CSelectRangeData::OnModeChanged(const EditText& text, int32_t nRadioMode) {
    // The flag stays set on return, so later exchanges cover all six edits until an OnFieldChange
    // after initialization clears it.
    m_bExchangeAll = 1;
    return ReadFields(text, nRadioMode);
}

void CSelectRangeData::Recalculate() {
    // Size mode needs right and bottom before the rectangle can be built, while coordinate mode
    // takes the size from the finished rectangle, hence the two separate tests. Left 10 with width
    // 5 gives right 14 and m_rcResult.right 15; typing right 14 gives width 5.
    if (m_nMode == kRangeModeSize) {
        m_nBottom = SaturateToInt32(static_cast<int64_t>(m_nTop) + m_nHeight - 1);
        m_nRight = SaturateToInt32(static_cast<int64_t>(m_nLeft) + m_nWidth - 1);
    }
    m_rcResult = CRect(m_nLeft, m_nTop, SaturateToInt32(static_cast<int64_t>(m_nRight) + 1),
                       SaturateToInt32(static_cast<int64_t>(m_nBottom) + 1));
    if (m_nMode != kRangeModeSize) {
        m_nWidth = SaturateToInt32(static_cast<int64_t>(m_rcResult.right) - m_rcResult.left);
        m_nHeight = SaturateToInt32(static_cast<int64_t>(m_rcResult.bottom) - m_rcResult.top);
    }
}

int32_t CSelectRangeData::OnFieldChange(const EditText& text, int32_t nRadioMode) {
    if (m_bInitializing) return 0;
    // Set for the read so that all six edits count, then cleared so that the write-back touches
    // just the dependent pair.
    m_bExchangeAll = 1;
    const int32_t nFailed = ReadFields(text, nRadioMode);
    Recalculate();
    m_bExchangeAll = 0;
    return nFailed;
}

SelectRangeVerdict CSelectRangeData::CheckOk() const {
    const int64_t W = m_rcImage.Width(), H = m_rcImage.Height();
    const int64_t nWidth = static_cast<int64_t>(m_rcResult.right) - m_rcResult.left;
    const int64_t nHeight = static_cast<int64_t>(m_rcResult.bottom) - m_rcResult.top;
    // Tested first, so a rectangle that breaks both rules gets this verdict: with W 100, left 100
    // and width 1 make 101. Left -5 with width 10 passes here, as the sum is 5, and is refused
    // below for its negative left.
    if (nWidth + m_nLeft > W || nHeight + m_nTop > H) return kRangeExceedsPicture;
    if (nWidth < 1 || nHeight < 1 || m_rcResult.left < 0 || m_rcResult.top < 0 || m_rcResult.left >= W ||
        m_rcResult.top >= H || m_rcResult.right > W || m_rcResult.bottom > H)
        return kRangeRefused;
    return kRangeAccepted;
}

const char* CSelectRangeData::VerdictMessage(SelectRangeVerdict verdict) {
    switch (verdict) {
    case kRangeExceedsPicture: return kExceedsPictureMessage;
    case kRangeRefused: return kRangeRefusedMessage;
    default: return "";
    }
}
