// The data and rules of the selection-range dialog (CSelectRangeDlg): the typed
// top-left pixel with either the bottom-right pixel or the size, the live update
// of the other form, the spin ranges, which fields an exchange covers, reading the
// edits as integers, and the check at OK. The dialog class holds one of these and
// binds it to its controls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/IntegerText.h"
#include "core/Rect.h"
#include "res/resource.h"

enum : int32_t {
    kRangeModeCoordinates = 0,  // top-left and bottom-right pixel
    kRangeModeSize = 1,         // top-left pixel and size
};

// The mode chosen at the last OK, preselected the next time while the program
// runs; bottom-right coordinates at start, never saved.
int32_t GetLastSelectRangeMode();
void SetLastSelectRangeMode(int32_t nMode);

// A spin control's range, as the control takes it (16-bit values).
struct CSpinRange {
    int32_t nSpinId;
    int16_t nLower;
    int16_t nUpper;
};

enum SelectRangeVerdict : int32_t {
    kRangeAccepted = 0,
    kRangeExceedsPicture,  // right or bottom beyond the picture: kExceedsPictureMessage
    kRangeRefused,         // empty, or top-left outside the picture: kRangeRefusedMessage
};
extern const char* const kExceedsPictureMessage;  // "選択範囲が画像サイズを超えています"
extern const char* const kRangeRefusedMessage;  // "選択範囲の幅と高さは1以上、左上は画像の中にしてください"

// The edits and spins that only one mode enables, the top-left ones aside.
constexpr int32_t kModeControls[] = {IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM, IDC_SPIN_RIGHT, IDC_SPIN_BOTTOM,
                                     IDC_RANGE_WIDTH, IDC_RANGE_HEIGHT, IDC_SPIN_WIDTH, IDC_SPIN_HEIGHT};

class CSelectRangeData {
public:
    // The text of an edit control, by id.
    using EditText = std::function<std::string(int32_t nEditId)>;

    CSelectRangeData() = default;

    // OnEditSelectRange: the picture, the current selection (the whole picture
    // without one) and the mode to preselect.
    void Begin(const CRect& rcImage, const CRect& rcSelection, int32_t nMode);

    // OnInitDialog before the fields are written: the six values from m_rcResult.
    void InitFields();
    // OnInitDialog's end: from now on field changes recalculate.
    void EndInit() { m_bInitializing = 0; }

    // The edits an exchange covers, in exchange order (the radio group follows).
    std::vector<int32_t> ExchangedEdits() const;
    // The member behind an edit, which the dialog's data exchange binds; null for
    // an id that is no field.
    int32_t* Field(int32_t nEditId);
    const int32_t* Field(int32_t nEditId) const { return const_cast<CSelectRangeData*>(this)->Field(nEditId); }
    // Whether the mode enables an edit or spin (the top-left ones always).
    bool IsControlEnabled(int32_t nControlId) const { return IsControlEnabledInMode(nControlId, m_nMode); }
    // The same for a mode the radio group shows before it has been read.
    static bool IsControlEnabledInMode(int32_t nControlId, int32_t nMode);
    // The four spin ranges of the current mode.
    std::vector<CSpinRange> SpinRanges() const;

    // Reads the exchanged edits in order, then the radio group's mode. Stops at the
    // first edit that holds no integer and returns its id (the dialog shows
    // kEnterIntegerMessage and focuses it; it and the later fields, and the mode,
    // keep their values). 0 when everything was read.
    int32_t ReadFields(const EditText& text, int32_t nRadioMode);

    // OnModeCoordinates / OnModeSize: every field is read; the rectangle stays.
    int32_t OnModeChanged(const EditText& text, int32_t nRadioMode);

    // OnFieldChange: reads every field, recalculates the dependent ones and
    // m_rcResult (also after a failed read, from the values it has). Returns the
    // failing edit's id or 0; nothing at all while initializing. Afterwards
    // ExchangedEdits() names the dependent edits to write back.
    int32_t OnFieldChange(const EditText& text, int32_t nRadioMode);

    // The check at OK: the warning for a rectangle beyond the right or bottom
    // edge; a refusal for one that is empty or whose top-left lies outside the
    // picture, so that nothing the record may not hold becomes the selection.
    SelectRangeVerdict CheckOk() const;
    static const char* VerdictMessage(SelectRangeVerdict verdict);

    int32_t m_bExchangeAll = 0;
    int32_t m_bInitializing = 1;
    CRect m_rcResult;
    CRect m_rcImage;
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;   // inclusive
    int32_t m_nBottom = 0;  // inclusive
    int32_t m_nHeight = 0;
    int32_t m_nWidth = 0;
    int32_t m_nMode = -1;

private:
    void Recalculate();
};
