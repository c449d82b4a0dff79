// The end-to-end driver: starts the real skiv.exe as a process of its own and works
// it from outside as a user would — command line, menu commands, keys, mouse,
// message boxes — then checks its caption, status text, menus, pixels, the
// registry values it wrote and the files it made.
//
// Classes: CSkiv (one running skiv.exe), CDialogWindow (a message box or dialog
// of it), CCapture (pixels of a window), CTempFolder (a scratch folder), SkivTest
// (the fixture every test derives from).
//
// Adding a test
//   Put it in a tests/e2e/<Topic>.cpp of its own (the build picks up every .cpp
//   there) and derive from SkivTest: SetUp has already deleted the registry key
//   HKCU\Software\ronvek\skiv and made an empty folder Temp(). Seed settings
//   with SetSetting() before Start(); start with m_skiv.Start(args, folder); act
//   through m_skiv; after Close()/WaitForExit() read what skiv wrote with
//   GetSetting() and the files in Temp().
//
//     TEST_F(SkivTest, SaveAsAsksBeforeOverwriting) {
//         ASSERT_TRUE(Temp().Write("a.bmp", bytes));
//         ASSERT_TRUE(m_skiv.Start("a.bmp", Temp().Path()));
//         ASSERT_TRUE(m_skiv.WaitForCaption("a.bmp - skiv"));
//         m_skiv.Command(ID_FILE_SAVE);
//         CDialogWindow box;
//         ASSERT_TRUE(m_skiv.WaitForMessageBox(&box));
//         EXPECT_EQ(box.Text(), "...");
//         ASSERT_TRUE(box.Press(IDNO));
//         ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
//     }
//
//   Command ids come from "res/resource.h". Menu states: m_skiv.MenuItem(id)
//   after the update handlers ran, as on opening the menu. Command() and
//   PostKey() post and return at once; PressKey(), Click() and Drag() are real
//   input and return when skiv has taken it from its queue. The scratch folder
//   lies under %TEMP%; tests run one after another, one skiv at a time.
//
//   Everything that waits has a time limit (kWaitMs unless given) and returns a
//   testing::AssertionResult saying what it waited for, so ASSERT_TRUE(...) is
//   the whole error handling. Never sleep for a fixed time to let skiv catch up:
//   wait for the caption, status text, dialog or file that shows it did.
//   Texts are in the ANSI code page (932), as skiv's own; write expected
//   Japanese texts as plain literals, the Windows build turns them into Shift-JIS.
//
// Under Wine a menu of another process cannot be read by its handle, so a hook
// library (tests/e2e/hook, skiv_e2e_hook.dll) reads it from inside skiv, where
// it also tells when skiv has taken the real input the driver sent; and
// comctl32 messages carrying pointers are not marshalled between processes, so
// the status text is fetched through a buffer made in skiv's address space.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The time limit of every wait, in milliseconds.
constexpr DWORD kWaitMs = 10000;

// skiv.exe: the path in the environment variable SKIV_EXE, else the one beside
// this driver or in its parent folder (the build's layout).
std::string SkivExePath();

// The settings, below HKCU\Software\ronvek\skiv\Settings.
bool DeleteSkivKey();
bool SetSetting(const char* pszName, DWORD dwValue);
bool SetSetting(const char* pszName, const std::string& strValue);
bool GetSetting(const char* pszName, DWORD* pdwValue);
bool GetSetting(const char* pszName, std::string* pstrValue);
// Names of all values in the section, in the registry's order.
std::vector<std::string> SettingNames();

// Polls pred every few milliseconds until it holds or nMs have passed.
template <class Pred>
bool WaitUntil(Pred pred, DWORD nMs = kWaitMs) {
    DWORD dwStart = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - dwStart >= nMs) return pred();
        Sleep(10);
    }
}

// Pixels of a window area as 0x00RRGGBB, top row first.
struct CCapture {
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint32_t> m_pixels;

    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_nWidth + x]; }
};

// Waits until hWnd and its children have no part left to paint.
bool WaitPainted(HWND hWnd, DWORD nMs = kWaitMs);

// Pixels of the client area of hWnd, read from the screen: the window must be
// unobstructed.
testing::AssertionResult CaptureWindow(HWND hWnd, CCapture* pCapture);

// The icon of a message box.
enum class EIcon { kNone, kWarning, kInformation, kError, kQuestion, kUnknown };

// Writes the bytes as the whole file strPath, replacing any file there.
bool WriteFileBytes(const std::string& strPath, const std::vector<uint8_t>& bytes);

// Removes a folder with everything in it; a folder that is not there is no error.
void RemoveFolder(const std::string& strPath);

// True in a Wine prefix (ntdll has wine_get_version), false on Windows.
bool UnderWine();

// A scratch folder, removed with its files when the test ends.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "\\" + strName; }
    bool Write(const std::string& strName, const std::vector<uint8_t>& bytes) const;
    bool Read(const std::string& strName, std::vector<uint8_t>* pBytes) const;
    bool Exists(const std::string& strName) const;

private:
    std::string m_strPath;
};

// A top-level dialog window of skiv (class "#32770"): message boxes and dialogs.
class CDialogWindow {
public:
    HWND Handle() const { return m_hWnd; }
    std::string Caption() const;
    // The message text of a message box (its static control 0xFFFF).
    std::string Text() const;
    std::string ItemText(int nId) const;
    bool SetItemText(int nId, const std::string& strText) const;
    bool HasItem(int nId) const;
    bool IsItemEnabled(int nId) const;
    // BM_GETCHECK state of a check box or radio button.
    int ItemCheck(int nId) const;
    // Presses a button as a click would (BM_CLICK, posted, so a modal loop that
    // the click starts does not block the driver).
    bool Press(int nId) const;
    // The default push button's id (DM_GETDEFID), 0 when there is none.
    int DefaultButton() const;
    // The message box's icon, recognised by its pixels on the screen.
    EIcon Icon() const;
    // The texts of all static controls, top to bottom.
    std::vector<std::string> StaticTexts() const;
    // Waits until the window is gone.
    testing::AssertionResult WaitForClose(DWORD nMs = kWaitMs) const;

    HWND m_hWnd = nullptr;
};

// One entry of skiv's menu tree as a user would see it on opening its popup.
struct CMenuItem {
    bool m_bFound = false;
    int m_nDepth = 0;  // 0 on the menu bar
    UINT m_nId = 0;    // command id; 0 for popups and separators
    bool m_bPopup = false;
    bool m_bSeparator = false;
    bool m_bEnabled = false;
    bool m_bChecked = false;
    std::string m_strText;
};

// Modifier keys for PressKey.
enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

// One running skiv.exe; ended by force when the test leaves it running.
class CSkiv {
public:
    CSkiv() = default;
    ~CSkiv();
    CSkiv(const CSkiv&) = delete;
    CSkiv& operator=(const CSkiv&) = delete;

    // Starts skiv.exe with the command line arguments in folder strWorkDir (the
    // driver's own when empty) and waits for its main window.
    testing::AssertionResult Start(const std::string& strArgs = "", const std::string& strWorkDir = "");
    // Starts skiv.exe as Start does but waits for no window: for a start that
    // ends before its main window appears. Frame() stays null.
    testing::AssertionResult Launch(const std::string& strArgs = "", const std::string& strWorkDir = "");

    HWND Frame() const { return m_hFrame; }
    DWORD ProcessId() const { return m_pi.dwProcessId; }
    bool IsRunning() const;

    std::string Caption() const;
    testing::AssertionResult WaitForCaption(const std::string& strExpected, DWORD nMs = kWaitMs) const;

    // The status bar (class msctls_statusbar32) and the text of its pane.
    HWND StatusBar() const;
    std::string StatusText(int nPart = 0) const;
    testing::AssertionResult WaitForStatusText(const std::string& strExpected, DWORD nMs = kWaitMs) const;

    // A child window of the frame (any depth) by class name, and the largest
    // child that is neither a bar nor a tool bar: the view.
    HWND FindChild(const char* pszClass) const;
    HWND View() const;

    // The whole menu tree, depth first, after the update handlers of every popup
    // ran (as on opening it). Read from inside skiv by skiv_e2e_hook.dll, which
    // must lie beside the driver.
    testing::AssertionResult ReadMenu(std::vector<CMenuItem>* pItems) const;
    // The first item with command id nId (m_bFound false when there is none).
    CMenuItem MenuItem(UINT nId) const;
    // Text of the menu bar's entry nPos, e.g. "ファイル(&F)".
    std::string MenuBarText(int nPos) const;

    // A command as from the menu (posted WM_COMMAND with code 0).
    bool Command(UINT nId) const;
    // A key down/up pair posted to hWnd (the focus window when null): reaches the
    // accelerators and key handlers, but the modifiers are not held.
    bool PostKey(UINT nVk, HWND hWnd = nullptr) const;
    // A real key press through the input queue, with modifiers held, after
    // bringing the frame to the front. This and the mouse functions return
    // once skiv has taken the input from its queue (not yet acted on it).
    testing::AssertionResult PressKey(UINT nVk, unsigned nModifiers = 0) const;

    // Real mouse input (left button) at client points of hWnd (the view when
    // null). No modifier keys: under Wine each pointer move is reported back by
    // the X server, and those reports may reset the modifier state.
    testing::AssertionResult Click(POINT pt, HWND hWnd = nullptr) const;
    testing::AssertionResult Drag(POINT ptFrom, POINT ptTo, HWND hWnd = nullptr) const;
    testing::AssertionResult MouseMove(POINT pt, HWND hWnd = nullptr) const;

    // Drops the files on the frame as the shell would: skiv gets a WM_DROPFILES
    // posted, with the drop data made in its own process by the hook library.
    // Returns once it is posted.
    testing::AssertionResult DropFiles(const std::vector<std::string>& files) const;

    // Returns once skiv's message loop has run empty and its idle handler has
    // finished since the last message that restarts idle processing (input, a
    // command, a posted message). Asked through the hook library: a probe
    // message is posted until skiv takes one straight from its wait. Not for
    // use while a dialog or message box of skiv is open (its loop would answer).
    testing::AssertionResult WaitForIdle(DWORD nMs = kWaitMs) const;

    // The first visible top-level "#32770" window of skiv other than pExcept.
    HWND FindDialog(HWND hExcept = nullptr) const;
    testing::AssertionResult WaitForDialog(CDialogWindow* pDialog, const std::string& strCaption = "",
                                           DWORD nMs = kWaitMs) const;
    // A message box: a dialog captioned "skiv".
    testing::AssertionResult WaitForMessageBox(CDialogWindow* pBox, DWORD nMs = kWaitMs) const;
    // Checks that no dialog of skiv is open.
    testing::AssertionResult ExpectNoDialog() const;

    // Pixels of the client area of hWnd (the view when null), read from the
    // screen: the window must be unobstructed.
    testing::AssertionResult Capture(CCapture* pCapture, HWND hWnd = nullptr) const;

    // Closes the main window as its close box does.
    bool Close() const;
    testing::AssertionResult WaitForExit(DWORD* pdwExitCode, DWORD nMs = kWaitMs);
    testing::AssertionResult CloseAndExpectExit(DWORD dwExpected, DWORD nMs = kWaitMs);

    // Ends skiv by force when it still runs (a test that failed half-way).
    void Terminate();

private:
    bool BringToFront() const;
    testing::AssertionResult EnsureProbe() const;
    testing::AssertionResult MoveCursor(POINT ptScreen) const;
    // SendInput, then waits until skiv has taken the last event.
    testing::AssertionResult SendTracked(std::vector<INPUT>& inputs, const char* pszWhat) const;

    PROCESS_INFORMATION m_pi = {};
    HWND m_hFrame = nullptr;
    // The hooks of skiv_e2e_hook.dll in skiv's thread and their shared block,
    // set up at the first menu read or real input.
    mutable HHOOK m_hMenuHook = nullptr;
    mutable HHOOK m_hInputHook = nullptr;
    mutable HANDLE m_hProbeBlock = nullptr;
    mutable void* m_pProbeBlock = nullptr;
    mutable LONG m_nMenuSerial = 0;
    mutable LONG m_nDropSerial = 0;
    mutable LONG m_nInputSerial = 0;
    mutable LONG m_nIdleSerial = 0;
};

// The fixture of every end-to-end test: an empty registry key and a scratch
// folder before, no skiv left running after.
class SkivTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CTempFolder& Temp() { return *m_pTemp; }

    CSkiv m_skiv;
    CTempFolder* m_pTemp = nullptr;
};

}  // namespace e2e
