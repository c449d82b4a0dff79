// The application shell from outside: what a first start shows and writes,
// settings that come back from the registry and go into it again at exit, the
// bars shown and hidden by the menu, a command-line name the shell cannot
// resolve, the About box (with SKIV_SHOTS, its screenshot) and the version both
// executables' file properties show.
#include "tests/e2e/Fixtures.h"

#include "SkivVersion.h"
#include "folder/OpenFilter.h"
#include "res/resource.h"
#include "tests/unit/OwnPlugins.h"

#include <set>

namespace e2e {
namespace {

// Every value of the section with its kind and first-run default.
struct CSettingDefault {
    // Name of the registry value. The first-start test also collects these names as the full list
    // the section must hold.
    const char* pszName;
    bool bString;
    // Compared for DWORD entries alone. A string entry carries 0 here and is expected to be stored
    // as an empty REG_SZ.
    DWORD dwDefault;
};

// The table serves two checks: kind and default of each value, and the exact set of names written
// at exit. A setting added to the program therefore needs a row here, or the name comparison
// fails. PutSizeCount is 0, so no PutSize slot is listed.
const CSettingDefault kDefaults[] = {
    {"CurrentDirectory", true, 0},
    {"SaveDirectory", true, 0},
    {"EnclosureSuccession", false, 0},
    {"BkColor", false, 0},
    {"TargetMode", false, 0},
    {"TargetFileDirectory", true, 0},
    {"LoadFilterIndex", false, 1},
    {"SaveFilterIndex", false, 1},
    {"BatchSaveDirectory", true, 0},
    {"SaveFilenamePlus", true, 0},
    {"BatchOption", false, 1},
    {"ColorEqual", false, 1},
    {"SizeEqual", false, 1},
    {"ImageEqual", false, 0},
    {"RadioButtonImageEqual", false, 0},
    {"ImageEqualTolerance", false, 0},
    {"ColorPoint", false, 0},
    {"ColorPointTolerance", false, 0},
    {"InsideImageFrame", false, 0},
    {"TopMost", false, 0},
    {"ThickFrame", false, 1},
    {"StatusBar", false, 1},
    {"ToolBar", false, 1},
    {"PutSizeCount", false, 0},
};

// Window classes of the common controls, by which the tests find the bars among the frame's
// children.
const char kToolBarClass[] = "ToolbarWindow32";
const char kStatusBarClass[] = "msctls_statusbar32";

// The visible sign of the ThickFrame setting: with 1 stored, both the frame and the view carry the
// edge, with 0 neither does.
bool HasClientEdge(HWND hWnd) { return (GetWindowLongA(hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0; }

// The entries of the popup whose text is strPopup, one level below it.
std::vector<CMenuItem> PopupItems(const std::vector<CMenuItem>& items, const std::string& strPopup,
                                  CMenuItem* pPopup = nullptr) {
    // The menu arrives as one flat list in depth-first order, so a popup's contents are the run of
    // deeper entries right behind it. An empty result can mean an empty popup or no such popup;
    // pPopup tells the two apart, since it is written only on a match.
    std::vector<CMenuItem> found;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].m_bPopup || items[i].m_strText != strPopup) continue;
        if (pPopup) *pPopup = items[i];
        // The run ends at the first entry no deeper than the popup itself. With the popup at depth
        // 0 and then depths 1, 2, 2, 1, 0, the loop visits four entries and keeps the two at depth
        // 1.
        for (size_t j = i + 1; j < items.size() && items[j].m_nDepth > items[i].m_nDepth; ++j) {
            if (items[j].m_nDepth == items[i].m_nDepth + 1) found.push_back(items[j]);
        }
        // The first popup with this text wins; a later one of the same name is not merged in.
        break;
    }
    return found;
}

// Carries the process id into the EnumWindows callback and the matching windows out of it, through
// the one LPARAM the callback gets.
struct CTopWindows {
    DWORD dwPid;
    std::vector<HWND> windows;
};

BOOL CALLBACK TopWindowsProc(HWND hWnd, LPARAM lParam) {
    CTopWindows* p = reinterpret_cast<CTopWindows*>(lParam);
    // Stays 0 if the window is destroyed before the query, so it then matches no real process id.
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid == p->dwPid && IsWindowVisible(hWnd)) p->windows.push_back(hWnd);
    // TRUE keeps the enumeration going; FALSE would end it at the first window and hide any second
    // one from the caller.
    return TRUE;
}

std::vector<HWND> VisibleTopWindows(DWORD dwPid) {
    // A local is enough, because EnumWindows makes its callbacks before it returns.
    CTopWindows find = {dwPid, {}};
    EnumWindows(TopWindowsProc, reinterpret_cast<LPARAM>(&find));
    return find.windows;
}

TEST_F(SkivTest, FirstStartShowsAndWritesEveryDefault) {
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    EXPECT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    EXPECT_TRUE(m_skiv.WaitForStatusText(kIdleText));

    HWND hToolBar = m_skiv.FindChild(kToolBarClass);
    HWND hStatusBar = m_skiv.StatusBar();
    // Stops here if a bar is missing, so that the visibility checks below speak of real windows.
    ASSERT_TRUE(hToolBar && hStatusBar);
    EXPECT_TRUE(IsWindowVisible(hToolBar));
    EXPECT_TRUE(IsWindowVisible(hStatusBar));
    EXPECT_TRUE(HasClientEdge(m_skiv.Frame()));
    EXPECT_TRUE(HasClientEdge(m_skiv.View()));
    EXPECT_FALSE(GetWindowLongA(m_skiv.Frame(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    std::vector<CMenuItem> items;
    // One snapshot serves the state table and both selection popups, so they are judged at the
    // same moment.
    ASSERT_TRUE(m_skiv.ReadMenu(&items));
    // Finds a command by id. Popups and separators are passed over because their id names no
    // command; the menu probe records 0 for a popup. With no match an empty entry comes back,
    // which the m_bFound assertion turns into a failure.
    auto item = [&](UINT nId) {
        for (const CMenuItem& it : items)
            if (!it.m_bPopup && !it.m_bSeparator && it.m_nId == nId) return it;
        return CMenuItem();
    };
    // The menu's side of the defaults: BkColor 0 checks the frame colour and neither black nor
    // white, and the commands that need a picture or a neighbouring file are greyed.
    struct {
        UINT nId;
        bool bEnabled;
        bool bChecked;
    } const kStates[] = {
        {ID_VIEW_TOOLBAR, true, true},    {ID_VIEW_STATUS_BAR, true, true},
        {ID_VIEW_THICKFRAME, true, true}, {ID_VIEW_TOPMOST, true, false},
        {ID_VIEW_BK_FRAME, true, true},   {ID_VIEW_BK_BLACK, true, false},
        {ID_VIEW_BK_WHITE, true, false},  {ID_FILE_ENCLOSURE_SUCCESSION, true, false},
        {ID_FILE_OPEN, true, false},      {ID_FILE_SAVE, false, false},
        {ID_FILE_SAVE_AS, false, false},  {ID_FILE_BATCH, false, false},
        {ID_FILE_NEXT, false, false},     {ID_FILE_PREV, false, false},
        {ID_APP_ABOUT, true, false},
    };
    for (const auto& state : kStates) {
        CMenuItem it = item(state.nId);
        // The id goes into the message since an entry that was not found has no text to show.
        ASSERT_TRUE(it.m_bFound) << state.nId;
        EXPECT_EQ(it.m_bEnabled, state.bEnabled) << state.nId << " " << it.m_strText;
        EXPECT_EQ(it.m_bChecked, state.bChecked) << state.nId << " " << it.m_strText;
    }
    // No stored selections: the store menu offers only a new slot, the recall
    // menu nothing, and without a picture both are greyed.
    CMenuItem recall, store;
    std::vector<CMenuItem> recallItems = PopupItems(items, "選択範囲の呼び出し(&G)", &recall);
    std::vector<CMenuItem> storeItems = PopupItems(items, "選択範囲の記憶(&P)", &store);
    ASSERT_TRUE(recall.m_bFound && store.m_bFound);
    EXPECT_TRUE(recallItems.empty());
    // Must stop the test on a mismatch: the next lines index the vector.
    ASSERT_EQ(storeItems.size(), 1u);
    EXPECT_EQ(storeItems[0].m_nId, static_cast<UINT>(ID_STORE_SELECTION_FIRST));
    EXPECT_EQ(storeItems[0].m_strText, "新規(&N)");
    EXPECT_FALSE(recall.m_bEnabled);
    EXPECT_FALSE(store.m_bEnabled);

    // The exit command of the File menu ends the program as the close box does.
    ASSERT_TRUE(m_skiv.Command(ID_APP_EXIT));
    // Starts at a failing value, so the check for 0 can pass only if the exit code was really
    // delivered.
    DWORD dwCode = 1;
    // The registry is read after the process has ended, because the settings are written at exit.
    ASSERT_TRUE(m_skiv.WaitForExit(&dwCode));
    EXPECT_EQ(dwCode, 0u);

    std::set<std::string> expectedNames;
    for (const CSettingDefault& d : kDefaults) {
        expectedNames.insert(d.pszName);
        CStoredValue value = ReadStoredValue(d.pszName);
        if (d.bString) {
            EXPECT_EQ(value.dwType, static_cast<DWORD>(REG_SZ)) << d.pszName;
            EXPECT_EQ(value.strValue, "") << d.pszName;
        } else {
            EXPECT_EQ(value.dwType, static_cast<DWORD>(REG_DWORD)) << d.pszName;
            EXPECT_EQ(value.dwValue, d.dwDefault) << d.pszName;
        }
    }
    std::vector<std::string> names = SettingNames();
    // Equality in both directions: a default that was not written fails, and so does a value the
    // table does not know.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
    // The set above swallows repeated names; the plain count would show them.
    EXPECT_EQ(names.size(), expectedNames.size());
}

// Hiding a bar by the setting, showing it again by its View menu item, and the
// new state written at exit; the other bar stays as it was.
struct CBarCase {
    // The bar under test, stored as hidden.
    const char* pszSetting;
    UINT nCommand;
    const char* pszClass;
    // The bar that acts as the control: stored as shown, it must be visible throughout and still
    // be 1 at exit.
    const char* pszOther;
    const char* pszOtherClass;
};

class BarTest : public SkivTest, public testing::WithParamInterface<CBarCase> {};

TEST_P(BarTest, HiddenAtStartShownByMenuWrittenAtExit) {
    const CBarCase& c = GetParam();
    // Both values are stored before the start, since the program takes its settings at start-up.
    // Setting the other bar explicitly keeps the case independent of the defaults.
    ASSERT_TRUE(SetSetting(c.pszSetting, 0));
    ASSERT_TRUE(SetSetting(c.pszOther, 1));
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    HWND hBar = m_skiv.FindChild(c.pszClass);
    HWND hOther = m_skiv.FindChild(c.pszOtherClass);
    // A hidden bar must still exist as a window; the same handle is used later to see it appear.
    ASSERT_TRUE(hBar && hOther);
    EXPECT_FALSE(IsWindowVisible(hBar));
    EXPECT_TRUE(IsWindowVisible(hOther));
    CMenuItem item = m_skiv.MenuItem(c.nCommand);
    ASSERT_TRUE(item.m_bFound);
    EXPECT_TRUE(item.m_bEnabled);
    EXPECT_FALSE(item.m_bChecked);

    ASSERT_TRUE(m_skiv.Command(c.nCommand));
    // Polled, so that the check does not depend on the bar being shown by the time Command
    // returns.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(hBar) != 0; })) << c.pszClass << " not shown";
    EXPECT_TRUE(m_skiv.MenuItem(c.nCommand).m_bChecked);
    EXPECT_TRUE(IsWindowVisible(hOther));
    // The view keeps clear of the bar it now shares the frame with.
    RECT rcBar, rcView;
    // Both rectangles are in screen coordinates and can be compared directly. IntersectRect
    // reports no overlap for rectangles that merely share an edge, so a view starting exactly
    // where the bar ends passes.
    GetWindowRect(hBar, &rcBar);
    GetWindowRect(m_skiv.View(), &rcView);
    RECT rcOverlap;
    EXPECT_FALSE(IntersectRect(&rcOverlap, &rcBar, &rcView));

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    // 7 is neither state of a bar, so a value left unwritten cannot look like a stored one.
    DWORD dwValue = 7;
    ASSERT_TRUE(GetSetting(c.pszSetting, &dwValue));
    EXPECT_EQ(dwValue, 1u);
    ASSERT_TRUE(GetSetting(c.pszOther, &dwValue));
    EXPECT_EQ(dwValue, 1u);
}

// The two cases mirror each other, with either bar once under test and once as the control. The
// setting's name becomes the test name's suffix, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bars, BarTest,
    testing::Values(CBarCase{"ToolBar", ID_VIEW_TOOLBAR, kToolBarClass, "StatusBar", kStatusBarClass},
                    CBarCase{"StatusBar", ID_VIEW_STATUS_BAR, kStatusBarClass, "ToolBar", kToolBarClass}),
    [](const testing::TestParamInfo<CBarCase>& info) { return std::string(info.param.pszSetting); });

TEST_F(SkivTest, HidingBothBarsByTheMenuIsWrittenAtExit) {
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    HWND hToolBar = m_skiv.FindChild(kToolBarClass);
    HWND hStatusBar = m_skiv.StatusBar();
    ASSERT_TRUE(hToolBar && hStatusBar);
    // The menu commands toggle, so this relies on both bars being visible at the start; the test
    // stores no setting and counts on the default of 1.
    ASSERT_TRUE(m_skiv.Command(ID_VIEW_TOOLBAR));
    ASSERT_TRUE(m_skiv.Command(ID_VIEW_STATUS_BAR));
    // One wait for both conditions together, so showing one bar again while hiding the other would
    // not pass.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(hToolBar) && !IsWindowVisible(hStatusBar); }));
    EXPECT_FALSE(m_skiv.MenuItem(ID_VIEW_TOOLBAR).m_bChecked);
    EXPECT_FALSE(m_skiv.MenuItem(ID_VIEW_STATUS_BAR).m_bChecked);
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    DWORD dwValue = 7;
    ASSERT_TRUE(GetSetting("ToolBar", &dwValue));
    EXPECT_EQ(dwValue, 0u);
    ASSERT_TRUE(GetSetting("StatusBar", &dwValue));
    EXPECT_EQ(dwValue, 0u);
}

// Values other than the defaults are taken at start-up, show in the menus and
// windows, and go back unchanged at exit (nothing in this run changes them);
// old stored-selection slots above the count are neither read nor removed.
TEST_F(SkivTest, StoredSettingsAreUsedAndWrittenBackUnchanged) {
    const std::string strFolder = Temp().Path();
    // The text before the semicolon is the menu caption, the numbers after it are left, top, right
    // and bottom. Right and bottom lie one past the last pixel: 110 - 10 = 100 wide and 70 - 20 =
    // 50 high, while the caption names the last pixel, (109, 69).
    const std::string strSlot0 = "100 x 50 : (10, 20) - (109, 69);10,20,110,70";
    // Stored in slot 01, directly above the count of 1, and in slot 05, behind a gap, so both
    // positions are covered.
    const std::string strOldSlot = "8 x 8 : (0, 0) - (7, 7);0,0,8,8";
    struct {
        const char* pszName;
        bool bString;
        DWORD dwValue;
        // Used when bString is set, dwValue otherwise; the unused one is a filler.
        std::string strValue;
    } const kStored[] = {
        {"CurrentDirectory", true, 0, strFolder},
        {"SaveDirectory", true, 0, strFolder},
        {"EnclosureSuccession", false, 1, ""},
        {"BkColor", false, 2, ""},
        {"TargetMode", false, 1, ""},
        {"TargetFileDirectory", true, 0, "C:\\targets"},
        {"LoadFilterIndex", false, 4, ""},
        {"SaveFilterIndex", false, 2, ""},
        {"BatchSaveDirectory", true, 0, "C:\\out"},
        {"SaveFilenamePlus", true, 0, "_cut"},
        {"BatchOption", false, 0, ""},
        {"ColorEqual", false, 0, ""},
        {"SizeEqual", false, 0, ""},
        {"ImageEqual", false, 1, ""},
        {"RadioButtonImageEqual", false, 1, ""},
        {"ImageEqualTolerance", false, 7, ""},
        {"ColorPoint", false, 3, ""},
        {"ColorPointTolerance", false, 12, ""},
        {"InsideImageFrame", false, 1, ""},
        {"TopMost", false, 1, ""},
        {"ThickFrame", false, 0, ""},
        {"StatusBar", false, 1, ""},
        {"ToolBar", false, 1, ""},
        {"PutSizeCount", false, 1, ""},
        {"PutSize00", true, 0, strSlot0},
        {"PutSize01", true, 0, strOldSlot},
        {"PutSize05", true, 0, strOldSlot},
    };
    // The conditional picks the SetSetting overload, so a value is stored with the registry type
    // that is expected back.
    for (const auto& s : kStored)
        ASSERT_TRUE(s.bString ? SetSetting(s.pszName, s.strValue) : SetSetting(s.pszName, s.dwValue)) << s.pszName;

    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    // ThickFrame is stored as 0, so neither window may have the edge.
    EXPECT_FALSE(HasClientEdge(m_skiv.Frame()));
    EXPECT_FALSE(HasClientEdge(m_skiv.View()));
    // TopMost places the window when a picture is shown or the item is chosen;
    // here only its check mark tells.
    std::vector<CMenuItem> items;
    ASSERT_TRUE(m_skiv.ReadMenu(&items));
    auto checked = [&](UINT nId) {
        for (const CMenuItem& it : items)
            if (!it.m_bPopup && it.m_nId == nId) return it.m_bChecked;
        return false;
    };
    // BkColor 2 selects white, and the check mark must have left the frame colour, the default.
    EXPECT_TRUE(checked(ID_VIEW_BK_WHITE));
    EXPECT_FALSE(checked(ID_VIEW_BK_FRAME));
    EXPECT_FALSE(checked(ID_VIEW_THICKFRAME));
    EXPECT_TRUE(checked(ID_VIEW_TOPMOST));
    EXPECT_TRUE(checked(ID_FILE_ENCLOSURE_SUCCESSION));
    // One stored selection: recall holds it, store holds it, a separator and a
    // new slot.
    std::vector<CMenuItem> recall = PopupItems(items, "選択範囲の呼び出し(&G)");
    std::vector<CMenuItem> store = PopupItems(items, "選択範囲の記憶(&P)");
    ASSERT_EQ(recall.size(), 1u);
    EXPECT_EQ(recall[0].m_nId, static_cast<UINT>(ID_RECALL_SELECTION_FIRST));
    EXPECT_EQ(recall[0].m_strText, "100 x 50 : (10, 20) - (109, 69)");
    ASSERT_EQ(store.size(), 3u);
    EXPECT_EQ(store[0].m_nId, static_cast<UINT>(ID_STORE_SELECTION_FIRST));
    EXPECT_EQ(store[0].m_strText, "100 x 50 : (10, 20) - (109, 69)");
    EXPECT_TRUE(store[1].m_bSeparator);
    // The new slot's id follows the stored ones: with one selection it is the first id plus 1,
    // with none, as on a first start, the first id itself.
    EXPECT_EQ(store[2].m_nId, static_cast<UINT>(ID_STORE_SELECTION_FIRST + 1));
    EXPECT_EQ(store[2].m_strText, "新規(&N)");

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    // The table that was stored is also the expected result, so a row added above is tested both
    // ways.
    for (const auto& s : kStored) {
        CStoredValue value = ReadStoredValue(s.pszName);
        if (s.bString) {
            EXPECT_EQ(value.dwType, static_cast<DWORD>(REG_SZ)) << s.pszName;
            EXPECT_EQ(value.strValue, s.strValue) << s.pszName;
        } else {
            EXPECT_EQ(value.dwType, static_cast<DWORD>(REG_DWORD)) << s.pszName;
            EXPECT_EQ(value.dwValue, s.dwValue) << s.pszName;
        }
    }
}

// A tolerance stored outside one channel's range is held to it, and written so.
TEST_F(SkivTest, StoredTolerancesOutsideTheirRangeAreHeldToIt) {
    ASSERT_TRUE(SetSetting("ColorPointTolerance", 300u));
    // Read as a signed number this is below the range and must become 0; treated as unsigned it
    // would be held to 255 instead, which the last check would catch.
    ASSERT_TRUE(SetSetting("ImageEqualTolerance", 0xFFFFFFFFu));  // -1
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    DWORD dwValue = 7;
    ASSERT_TRUE(GetSetting("ColorPointTolerance", &dwValue));
    EXPECT_EQ(dwValue, 255u);
    ASSERT_TRUE(GetSetting("ImageEqualTolerance", &dwValue));
    EXPECT_EQ(dwValue, 0u);
}

// With no plug-in of the user's, the Open filter has the built-in entries and
// those of the program's own plug-ins beside skiv.exe: a stored entry number
// past the all-files entry goes back to the first, the all-files entry stays.
TEST_F(SkivTest, LoadFilterIndexPastTheLastEntryBecomesOne) {
    size_t nTypes = 0;
    {
        // The plug-ins are needed just long enough to count their file types; the inner scope ends
        // the object before skiv is started, and only the count outlives it.
        skivtest::CLoadedPlugins own(skivtest::OwnPluginFolder());
        nTypes = PluginFileTypes(g_apPlugins, g_nPlugins).size();
    }
    // Pins the number of file types the program's own plug-ins offer. Adding or removing a type
    // changes the filter's length and this number with it.
    ASSERT_EQ(nTypes, 4u);
    const DWORD dwLast = static_cast<DWORD>(AllFilesFilterIndex(nTypes));
    // The two sides of the boundary: the last valid entry must survive, the one after it must
    // become 1.
    for (DWORD dwStored : {dwLast, dwLast + 1}) {
        // Clears what the previous round's exit wrote, so the second round starts from its own
        // stored value alone.
        ASSERT_TRUE(DeleteSkivKey());
        ASSERT_TRUE(SetSetting("LoadFilterIndex", dwStored));
        ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
        ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
        DWORD dwValue = 0;
        ASSERT_TRUE(GetSetting("LoadFilterIndex", &dwValue));
        EXPECT_EQ(dwValue, dwStored == dwLast ? dwLast : 1u) << "stored " << dwStored;
    }
}

TEST_F(SkivTest, UnresolvableCommandLineNameShowsOnlyTheMessageAndWritesNothing) {
    // A value of an earlier run: it must be all the section holds afterwards.
    ASSERT_TRUE(SetSetting("ToolBar", 0));
    // The name is quoted because it contains spaces. Launch is used here, as no main window is
    // expected to appear.
    ASSERT_TRUE(m_skiv.Launch("\"C:\\no such folder\\nowhere\\missing.bmp\"", Temp().Path()));
    CDialogWindow box;
    ASSERT_TRUE(m_skiv.WaitForMessageBox(&box));
    EXPECT_EQ(box.Text(), "ドロップされたファイル名の解析に失敗しました");
    EXPECT_EQ(box.Icon(), EIcon::kWarning);
    EXPECT_TRUE(box.HasItem(IDOK));
    EXPECT_FALSE(box.HasItem(IDCANCEL));
    // Taken while the box is still open; a main window shown behind it would be counted too.
    std::vector<HWND> windows = VisibleTopWindows(m_skiv.ProcessId());
    ASSERT_EQ(windows.size(), 1u) << "skiv shows a window besides the message box";
    EXPECT_EQ(windows[0], box.Handle());

    // The box has to be answered before waiting for the exit, since the program is held in it.
    ASSERT_TRUE(box.Press(IDOK));
    DWORD dwCode = 0;
    ASSERT_TRUE(m_skiv.WaitForExit(&dwCode));
    EXPECT_EQ(SettingNames(), std::vector<std::string>{"ToolBar"});
    DWORD dwValue = 7;
    ASSERT_TRUE(GetSetting("ToolBar", &dwValue));
    EXPECT_EQ(dwValue, 0u);
}

TEST_F(SkivTest, AboutBoxShowsTheVersionAndClosesWithOk) {
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    CMenuItem item = m_skiv.MenuItem(ID_APP_ABOUT);
    ASSERT_TRUE(item.m_bFound);
    EXPECT_EQ(item.m_strText, "ﾊﾞｰｼﾞｮﾝ情報(&A)");
    EXPECT_TRUE(item.m_bEnabled);

    ASSERT_TRUE(m_skiv.Command(ID_APP_ABOUT));
    CDialogWindow about;
    ASSERT_TRUE(m_skiv.WaitForDialog(&about));
    EXPECT_NE(about.Caption(), "skiv") << "the About box is no message box";
    // Adjacent string literals are joined by the compiler, so SKIV_VERSION_TEXT has to be a
    // literal, not a variable.
    EXPECT_EQ(about.ItemText(IDC_ABOUT_VERSION), "skiv Version " SKIV_VERSION_TEXT);
    EXPECT_EQ(about.ItemText(IDC_ABOUT_COPYRIGHT), SKIV_COPYRIGHT_TEXT);
    EXPECT_EQ(about.DefaultButton(), IDOK);
    // The box is modal: the frame takes no input while it is open.
    EXPECT_FALSE(IsWindowEnabled(m_skiv.Frame()));
    // Must come before OK is pressed, while the box's handle is still valid.
    Screenshot("about_box", about.Handle());

    ASSERT_TRUE(about.Press(IDOK));
    ASSERT_TRUE(about.WaitForClose());
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    // The end of the modal state: the frame has to accept input again, or the program could no
    // longer be used or closed by the user.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(m_skiv.Frame()) != 0; }));
    EXPECT_TRUE(m_skiv.IsRunning());
    EXPECT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

// A string of a file's version resource (the Japanese block the build writes).
std::string VersionString(const std::vector<char>& info, const char* pszName) {
    // VerQueryValueA points this into info and allocates nothing. The text is copied into the
    // returned string, so the result may outlive the buffer.
    char* pValue = nullptr;
    UINT nLength = 0;
    // The block name is part of the path and must match the one the build writes, or no string is
    // found.
    const std::string strPath = std::string("\\StringFileInfo\\041104b0\\") + pszName;
    // A missing string yields a visible placeholder, so the caller's comparison fails with a
    // readable message.
    if (!VerQueryValueA(info.data(), strPath.c_str(), reinterpret_cast<void**>(&pValue), &nLength) || !pValue)
        return "(none)";
    return std::string(pValue);
}

TEST_F(SkivTest, FilePropertiesOfBothExecutablesShowTheVersion) {
    const std::string strSkiv = SkivExePath();
    // The + 1 keeps the backslash, so a file name can be appended directly. Without a backslash
    // npos + 1 wraps to 0 and the folder is empty.
    const std::string strFolder = strSkiv.substr(0, strSkiv.find_last_of('\\') + 1);
    for (const char* pszName : {"skiv", "skivcrop"}) {
        SCOPED_TRACE(pszName);
        const std::string strExe = strFolder + pszName + ".exe";
        DWORD dwHandle = 0;
        const DWORD cb = GetFileVersionInfoSizeA(strExe.c_str(), &dwHandle);
        // A size of 0 means there is no version data to read; the buffer below must not be used
        // then.
        ASSERT_GT(cb, 0u) << strExe << " has no version resource";
        std::vector<char> info(cb);
        ASSERT_TRUE(GetFileVersionInfoA(strExe.c_str(), 0, cb, info.data()));
        VS_FIXEDFILEINFO* pFixed = nullptr;
        UINT nFixed = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&pFixed), &nFixed) && pFixed);
        // MAKELONG takes the low word first, so the major number lands in the high word: version
        // 2.5.3 would give 0x00020005 here and 0x00030000 below, with the patch number high and
        // the last part 0.
        EXPECT_EQ(pFixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(SKIV_VERSION_MINOR, SKIV_VERSION_MAJOR)));
        EXPECT_EQ(pFixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, SKIV_VERSION_PATCH)));
        // The product version is compared with the file version, already checked above, so the two
        // cannot drift apart.
        EXPECT_EQ(pFixed->dwProductVersionMS, pFixed->dwFileVersionMS);
        EXPECT_EQ(pFixed->dwProductVersionLS, pFixed->dwFileVersionLS);
        EXPECT_EQ(VersionString(info, "FileVersion"), SKIV_VERSION_TEXT);
        EXPECT_EQ(VersionString(info, "ProductVersion"), SKIV_VERSION_TEXT);
        EXPECT_EQ(VersionString(info, "LegalCopyright"), SKIV_COPYRIGHT_TEXT);
        // Tells the two executables apart: it would fail if one were built with the other's
        // resource.
        EXPECT_EQ(VersionString(info, "OriginalFilename"), std::string(pszName) + ".exe");
    }
}

}  // namespace
}  // namespace e2e
