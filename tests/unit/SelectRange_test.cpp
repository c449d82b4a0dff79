/*
 * Checks the data behind the dialog for typing in a selection, with no window: CEdits holds the
 * texts, Open starts a session, and Type changes one edit and writes the recalculated fields back.
 * In coordinates mode width and height follow from the corners; in size mode the bottom-right
 * corner follows from the size. The right and bottom fields name the last pixel inside, while
 * m_rcResult ends one past it, so a right field of 109 means an edge of 110. CheckOk then judges
 * the result.
 */
#include "view/SelectRange.h"

#include <gtest/gtest.h>

#include <map>

#include "document/SelectionRecord.h"

namespace {

// The dialog's edits as texts, the way the controls would hold them.
struct CEdits {
    std::map<int32_t, std::string> text;
    // The returned function keeps a pointer to this object, so it sees the texts as they are when
    // it is called and must not outlive the CEdits. An id with no entry reads like an emptied
    // edit.
    CSelectRangeData::EditText Reader() const {
        return [this](int32_t nId) {
            auto it = text.find(nId);
            return it == text.end() ? std::string() : it->second;
        };
    }
    // Writes the exchanged edits from the data, as the exchange does.
    void WriteFrom(const CSelectRangeData& d) {
        // Field must give a valid pointer for each id that ExchangedEdits lists, because it is
        // dereferenced at once.
        for (int32_t nId : d.ExchangedEdits()) text[nId] = std::to_string(*d.Field(nId));
    }
};

// Opens the dialog as OnEditSelectRange and OnInitDialog do.
CSelectRangeData Open(const CRect& rcImage, const CRect& rcSelection, int32_t nMode, CEdits& edits) {
    CSelectRangeData d;
    d.Begin(rcImage, rcSelection, nMode);
    d.InitFields();
    // Must come before EndInit. Until then all six edits are exchanged; afterwards only the two
    // derived ones are, and the other four would stay without text.
    edits.WriteFrom(d);
    d.EndInit();
    return d;
}

// The user types into one edit; the dialog recalculates and writes back.
int32_t Type(CSelectRangeData& d, CEdits& edits, int32_t nId, const std::string& strText) {
    edits.text[nId] = strText;
    // Zero when the read went through, otherwise the id of the edit that stopped it. The
    // write-back follows in both cases.
    const int32_t nFailed = d.OnFieldChange(edits.Reader(), d.m_nMode);
    edits.WriteFrom(d);
    return nFailed;
}

}  // namespace

TEST(SelectRange, ConstructedState) {
    const CSelectRangeData d;
    // Neither of the two modes, until Begin sets one.
    EXPECT_EQ(d.m_nMode, -1);
    EXPECT_EQ(d.m_bInitializing, 1);
    EXPECT_EQ(d.m_nLeft + d.m_nTop + d.m_nRight + d.m_nBottom + d.m_nWidth + d.m_nHeight, 0);
}

TEST(SelectRange, OpensWithTheWholePictureWithoutASelection) {
    CEdits e;
    // No selection is expressed by passing the whole picture as the selection. The last column is
    // 640 - 1 = 639.
    const CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(0, 0, 640, 480), 0, e);
    EXPECT_EQ(e.text[IDC_RANGE_LEFT], "0");
    EXPECT_EQ(e.text[IDC_RANGE_TOP], "0");
    EXPECT_EQ(e.text[IDC_RANGE_RIGHT], "639");
    EXPECT_EQ(e.text[IDC_RANGE_BOTTOM], "479");
    EXPECT_EQ(e.text[IDC_RANGE_WIDTH], "640");
    EXPECT_EQ(e.text[IDC_RANGE_HEIGHT], "480");
    EXPECT_EQ(d.CheckOk(), kRangeAccepted);
}

TEST(SelectRange, ExchangeCoversTheDependentFieldsOnly) {
    CSelectRangeData d;
    d.Begin(CRect(0, 0, 10, 10), CRect(0, 0, 10, 10), kRangeModeCoordinates);
    // The order matters, not just the set: a read stops at the first edit that holds no number, so
    // the ids after it are the ones that keep their old values. Height comes before width.
    const std::vector<int32_t> all = {IDC_RANGE_LEFT,   IDC_RANGE_TOP,    IDC_RANGE_RIGHT,
                                      IDC_RANGE_BOTTOM, IDC_RANGE_HEIGHT, IDC_RANGE_WIDTH};
    EXPECT_EQ(d.ExchangedEdits(), all);  // while initializing
    d.EndInit();
    EXPECT_EQ(d.ExchangedEdits(), (std::vector<int32_t>{IDC_RANGE_HEIGHT, IDC_RANGE_WIDTH}));
    d.m_nMode = kRangeModeSize;
    EXPECT_EQ(d.ExchangedEdits(), (std::vector<int32_t>{IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM}));
    d.m_bExchangeAll = 1;
    EXPECT_EQ(d.ExchangedEdits(), all);
}

TEST(SelectRange, LiveUpdateOfTheOtherForm) {
    CEdits e;
    // Size mode: width 100 with top-left (10, 20) shows bottom-right X 109.
    CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 30, 40), kRangeModeSize, e);
    // 10 + 100 gives the edge 110, shown as 109. The height is still 20, so moving top to 30 below
    // gives the edge 50, shown as 49.
    EXPECT_EQ(Type(d, e, IDC_RANGE_WIDTH, "100"), 0);
    EXPECT_EQ(e.text[IDC_RANGE_RIGHT], "109");
    EXPECT_EQ(d.m_rcResult, CRect(10, 20, 110, 40));
    EXPECT_EQ(Type(d, e, IDC_RANGE_TOP, "30"), 0);
    EXPECT_EQ(e.text[IDC_RANGE_BOTTOM], "49");  // the size stays, the corner follows
    EXPECT_EQ(d.m_rcResult, CRect(10, 30, 110, 50));

    // Bottom-right mode: bottom-right X 109 with left 10 shows width 100.
    d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 30, 40), kRangeModeCoordinates, e);
    EXPECT_EQ(Type(d, e, IDC_RANGE_RIGHT, "109"), 0);
    EXPECT_EQ(e.text[IDC_RANGE_WIDTH], "100");
    EXPECT_EQ(d.m_rcResult, CRect(10, 20, 110, 40));
    // In this mode the right field stays at 109 and the width follows: 109 - 0 + 1 = 110.
    EXPECT_EQ(Type(d, e, IDC_RANGE_LEFT, "0"), 0);
    EXPECT_EQ(e.text[IDC_RANGE_WIDTH], "110");
}

TEST(SelectRange, NoRecalculationWhileInitializing) {
    CSelectRangeData d;
    d.Begin(CRect(0, 0, 640, 480), CRect(10, 20, 30, 40), 0);
    d.InitFields();
    CEdits e;
    e.text[IDC_RANGE_RIGHT] = "300";
    // The left edit has no text here, so a read would have stopped there and returned its id. Zero
    // shows that nothing was read, and the right field keeps 30 - 1 = 29 instead of 300.
    EXPECT_EQ(d.OnFieldChange(e.Reader(), 0), 0);
    EXPECT_EQ(d.m_nRight, 29);
    EXPECT_EQ(d.m_rcResult, CRect(10, 20, 30, 40));
}

TEST(SelectRange, AnEmptiedEditStopsTheReadThere) {
    CEdits e;
    CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 30, 40), kRangeModeCoordinates, e);
    e.text[IDC_RANGE_RIGHT] = "99";
    e.text[IDC_RANGE_TOP] = "";  // being retyped
    // Left is read first, then top fails, so the 99 waiting in the right edit is never reached.
    EXPECT_EQ(d.OnFieldChange(e.Reader(), 0), IDC_RANGE_TOP);
    // Top and everything after it in the exchange order keep their old values.
    EXPECT_EQ(d.m_nTop, 20);
    EXPECT_EQ(d.m_nRight, 29);
    EXPECT_EQ(d.m_rcResult, CRect(10, 20, 30, 40));
    EXPECT_STREQ(kEnterIntegerMessage, "整数を入力してください。");
}

TEST(SelectRange, SwitchingTheModeKeepsTheRectangle) {
    CEdits e;
    CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 30, 40), kRangeModeCoordinates, e);
    EXPECT_EQ(d.OnModeChanged(e.Reader(), kRangeModeSize), 0);
    EXPECT_EQ(d.m_nMode, kRangeModeSize);
    // All six edits are exchanged after a switch, although initializing is over.
    EXPECT_EQ(d.m_bExchangeAll, 1);
    EXPECT_EQ(d.m_rcResult, CRect(10, 20, 30, 40));
    EXPECT_EQ(d.CheckOk(), kRangeAccepted);
    EXPECT_FALSE(d.IsControlEnabled(IDC_RANGE_RIGHT));
    EXPECT_FALSE(d.IsControlEnabled(IDC_SPIN_BOTTOM));
    EXPECT_TRUE(d.IsControlEnabled(IDC_RANGE_WIDTH));
    EXPECT_TRUE(d.IsControlEnabled(IDC_SPIN_HEIGHT));
    EXPECT_TRUE(d.IsControlEnabled(IDC_RANGE_LEFT));
    EXPECT_TRUE(d.IsControlEnabled(IDC_SPIN_TOP));
}

// The dialog switches exactly the mode controls, each on in one mode and off in
// the other, and never the top-left pair or the radio group.
TEST(SelectRange, EachModeControlBelongsToOneMode) {
    for (int32_t nId : kModeControls) {
        EXPECT_NE(CSelectRangeData::IsControlEnabledInMode(nId, kRangeModeCoordinates),
                  CSelectRangeData::IsControlEnabledInMode(nId, kRangeModeSize))
            << nId;
    }
    for (int32_t nId : {IDC_RANGE_LEFT, IDC_RANGE_TOP, IDC_SPIN_LEFT, IDC_SPIN_TOP, IDC_RANGE_MODE_COORDINATES,
                        IDC_RANGE_MODE_SIZE}) {
        EXPECT_TRUE(CSelectRangeData::IsControlEnabledInMode(nId, kRangeModeCoordinates)) << nId;
        EXPECT_TRUE(CSelectRangeData::IsControlEnabledInMode(nId, kRangeModeSize)) << nId;
        // nMode runs over control ids here, not modes.
        for (int32_t nMode : kModeControls) EXPECT_NE(nId, nMode);
    }
}

TEST(SelectRange, SpinRangesOfEachMode) {
    CEdits e;
    CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 110, 70), kRangeModeCoordinates, e);
    std::vector<CSpinRange> r = d.SpinRanges();
    // Ends the test on a wrong count, since the entries are indexed below.
    ASSERT_EQ(r.size(), 4u);
    auto expect = [](const CSpinRange& s, int32_t nId, int lo, int hi) {
        EXPECT_EQ(s.nSpinId, nId);
        EXPECT_EQ(s.nLower, lo) << nId;
        EXPECT_EQ(s.nUpper, hi) << nId;
    };
    // Left may go up to the right field, 109, and right down to the left field, 10, so the width
    // stays at least 1.
    expect(r[0], IDC_SPIN_LEFT, 0, 109);
    expect(r[1], IDC_SPIN_TOP, 0, 69);
    expect(r[2], IDC_SPIN_RIGHT, 10, 639);
    expect(r[3], IDC_SPIN_BOTTOM, 20, 479);
    d.m_nMode = kRangeModeSize;
    r = d.SpinRanges();
    // The size is kept while the corner moves, so left ends at 640 - 100 = 540 and top at 480 - 50
    // = 430. Width ends at 640 - 10 = 630 and height at 480 - 20 = 460.
    expect(r[0], IDC_SPIN_LEFT, 0, 540);
    expect(r[1], IDC_SPIN_TOP, 0, 430);
    expect(r[2], IDC_SPIN_WIDTH, 1, 630);
    expect(r[3], IDC_SPIN_HEIGHT, 1, 460);
    // A picture wider than a spin can count is held at the 16-bit limit.
    d = Open(CRect(0, 0, 70000, 10), CRect(0, 0, 70000, 10), kRangeModeCoordinates, e);
    // The last column would be 69999.
    expect(d.SpinRanges()[2], IDC_SPIN_RIGHT, 0, 32767);
}

// A negative corner or a size below 1 is refused; a well-formed rectangle that runs past the
// picture gets the other verdict. Right 9 with left 10 gives width 0. From left 10, width 630 ends
// exactly at 640 and 631 is one too many. In the rows with extreme values, sums such as 10 +
// 2147483647 do not fit in 32 bits, yet the verdict must still be right.
TEST(SelectRange, CheckAtOk) {
    struct Case {
        const char* name;
        int32_t nMode;
        int32_t nEdit;
        const char* text;
        SelectRangeVerdict verdict;
    };
    // Each case types one value into the dialog opened on (10, 20, 110, 70) of a
    // 640 x 480 picture.
    const Case cases[] = {
        {"untouched", 0, IDC_RANGE_RIGHT, "109", kRangeAccepted},
        {"right beyond the picture", 0, IDC_RANGE_RIGHT, "640", kRangeExceedsPicture},
        {"right at the last column", 0, IDC_RANGE_RIGHT, "639", kRangeAccepted},
        {"bottom beyond the picture", 0, IDC_RANGE_BOTTOM, "480", kRangeExceedsPicture},
        {"left 600 with right 109: negative width", 0, IDC_RANGE_LEFT, "600", kRangeRefused},
        {"right left of left: zero width", 0, IDC_RANGE_RIGHT, "9", kRangeRefused},
        {"bottom above top", 0, IDC_RANGE_BOTTOM, "5", kRangeRefused},
        {"pasted minus sign in left", 0, IDC_RANGE_LEFT, "-5", kRangeRefused},
        {"pasted minus sign in top", 1, IDC_RANGE_TOP, "-1", kRangeRefused},
        {"size 0 wide", 1, IDC_RANGE_WIDTH, "0", kRangeRefused},
        {"size 0 high", 1, IDC_RANGE_HEIGHT, "0", kRangeRefused},
        {"negative size", 1, IDC_RANGE_WIDTH, "-20", kRangeRefused},
        {"size to the edge", 1, IDC_RANGE_WIDTH, "630", kRangeAccepted},
        {"size beyond the edge", 1, IDC_RANGE_WIDTH, "631", kRangeExceedsPicture},
        {"huge size does not wrap", 1, IDC_RANGE_WIDTH, "2147483647", kRangeExceedsPicture},
        {"huge left does not wrap", 1, IDC_RANGE_LEFT, "2147483647", kRangeExceedsPicture},
        {"most negative left", 0, IDC_RANGE_LEFT, "-2147483648", kRangeRefused},
    };
    for (const Case& c : cases) {
        CEdits e;
        CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 110, 70), c.nMode, e);
        // Minus signs and extreme values count as readable numbers, so typing them succeeds and
        // the objection comes only from CheckOk.
        ASSERT_EQ(Type(d, e, c.nEdit, c.text), 0) << c.name;
        EXPECT_EQ(d.CheckOk(), c.verdict) << c.name;
        // Whatever is accepted is a selection the record can hold.
        CSelectionRecord r;
        r.ApplyCarryOver(false, 640, 480);
        EXPECT_EQ(r.IsValidSelection(d.m_rcResult), c.verdict == kRangeAccepted) << c.name;
    }
    // The example of the warning: top-left X 600, bottom-right X 700, 640 wide.
    CEdits e;
    CSelectRangeData d = Open(CRect(0, 0, 640, 480), CRect(10, 20, 110, 70), 0, e);
    // 600 to 700 is 101 wide, a proper rectangle, so the verdict is about the picture's size and
    // not a refusal.
    Type(d, e, IDC_RANGE_RIGHT, "700");
    Type(d, e, IDC_RANGE_LEFT, "600");
    EXPECT_EQ(d.CheckOk(), kRangeExceedsPicture);
    EXPECT_STREQ(CSelectRangeData::VerdictMessage(kRangeExceedsPicture), "選択範囲が画像サイズを超えています");
    EXPECT_STREQ(CSelectRangeData::VerdictMessage(kRangeRefused),
                 "選択範囲の幅と高さは1以上、左上は画像の中にしてください");
}

TEST(SelectRange, LastModeIsRemembered) {
    EXPECT_EQ(GetLastSelectRangeMode(), kRangeModeCoordinates);  // at program start
    SetLastSelectRangeMode(kRangeModeSize);
    EXPECT_EQ(GetLastSelectRangeMode(), kRangeModeSize);
    // The remembered mode outlives this test, so it is put back; the first check counts on finding
    // the starting value.
    SetLastSelectRangeMode(kRangeModeCoordinates);
}
