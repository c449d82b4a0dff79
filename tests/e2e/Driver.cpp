// The end-to-end driver's workings; see Driver.h for how tests use it.
#include "tests/e2e/Driver.h"

#include "tests/e2e/Probe.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

// Starts skiv.exe as a separate process and works it from outside: windows are found by process
// id, class and caption, input goes in as messages or through SendInput, and results are read from
// control texts, screen pixels and the registry. For menus, dropped files, input tracking and
// idleness, EnsureProbe hooks skiv's main thread and shares a memory block with it; a rising
// serial number tells a fresh answer from an old one. Launch or Start must come before other work
// on CSkiv, and Terminate ends process and hooks. SkivTest surrounds a test with a wiped registry
// key and a scratch folder.
const char kSkivKey[] = "Software\\ronvek\\skiv";
const char kSettingsKey[] = "Software\\ronvek\\skiv\\Settings";
const char kStatusClass[] = "msctls_statusbar32";

// Returns an empty string both for a window without text and for one that does not answer within
// kWaitMs, so callers cannot tell the two apart. SMTO_ABORTIFHUNG keeps a hung skiv from hanging
// the test too.
std::string WindowText(HWND hWnd) {
    // WM_GETTEXT is marshalled between processes, also under Wine. A log can be
    // long: the buffer takes the whole text.
    DWORD_PTR nLength = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &nLength)) return std::string();
    // At least 1024 bytes, so a short text that grows between the two messages still fits. A
    // length of 5000 gives 5001 bytes, with room for the terminator.
    std::vector<char> buf(std::max<size_t>(nLength + 1, 1024), '\0');
    DWORD_PTR nResult = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG,
                             kWaitMs, &nResult))
        return std::string();
    // Ends the text even if the answer filled the whole buffer, since the return value is built by
    // looking for the zero.
    buf.back() = '\0';
    return buf.data();
}

std::string ClassName(HWND hWnd) {
    // Starts empty, so a window that has gone meanwhile gives an empty class name that matches
    // none of the classes sought here.
    char sz[256] = "";
    GetClassNameA(hWnd, sz, sizeof(sz));
    return sz;
}

// The size test comes first, because the start offset is an unsigned difference and would wrap for
// a text shorter than the ending. "a.bmp - skiv" with "skiv" compares from offset 12 - 4 = 8.
bool EndsWith(const std::string& str, const std::string& strEnd) {
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// Shows a text with its bytes, since Shift-JIS does not print on every console.
std::string Quote(const std::string& str) {
    std::string strOut = "\"";
    // Set by the first byte of 0x80 or more. Plain ASCII then prints without the hex list, which
    // would add nothing to it.
    bool bHigh = false;
    for (unsigned char c : str) {
        if (c >= 0x80) bHigh = true;
        strOut += static_cast<char>(c);
    }
    strOut += "\"";
    if (bHigh) {
        strOut += " [";
        // Two hex digits and the terminator that wsprintfA writes. The list covers the ASCII bytes
        // as well: the bytes 61 83 58 come out as [618358].
        char sz[4];
        for (unsigned char c : str) {
            wsprintfA(sz, "%02X", c);
            strOut += sz;
        }
        strOut += "]";
    }
    return strOut;
}

// The search terms and the result of one EnumWindows pass. A null term switches its test off;
// hExcept set to null leaves no window out.
struct CFindTop {
    DWORD dwPid;
    const char* pszClass;  // null: any class
    const char* pszEnd;    // caption ending, null: any caption
    HWND hExcept;
    const char* pszNotClass;  // null: no class left out
    HWND hFound;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration with hFound set.
BOOL CALLBACK FindTopProc(HWND hWnd, LPARAM lParam) {
    CFindTop* p = reinterpret_cast<CFindTop*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    // The cheap tests stand first. They also keep WindowText, which may wait up to kWaitMs for an
    // answer, away from windows of other processes.
    if (dwPid != p->dwPid || hWnd == p->hExcept || !IsWindowVisible(hWnd)) return TRUE;
    if (p->pszClass && ClassName(hWnd) != p->pszClass) return TRUE;
    if (p->pszNotClass && ClassName(hWnd) == p->pszNotClass) return TRUE;
    if (p->pszEnd && !EndsWith(WindowText(hWnd), p->pszEnd)) return TRUE;
    p->hFound = hWnd;
    return FALSE;
}

// EnumWindows goes through the top-level windows from the top of the Z order down, so with several
// matches the uppermost one is returned. Null means that none matched at this moment; callers that
// expect a window poll.
HWND FindTop(DWORD dwPid, const char* pszClass, const char* pszEnd, HWND hExcept, const char* pszNotClass = nullptr) {
    CFindTop find = {dwPid, pszClass, pszEnd, hExcept, pszNotClass, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

struct CFindChild {
    const char* pszClass;
    HWND hFound;
};

// Stops at the first descendant of the class, at whatever depth, since EnumChildWindows also
// visits children of children.
BOOL CALLBACK FindChildProc(HWND hWnd, LPARAM lParam) {
    CFindChild* p = reinterpret_cast<CFindChild*>(lParam);
    if (ClassName(hWnd) == p->pszClass) {
        p->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Carries the best candidate so far through the enumeration; nArea has a meaning once hFound is
// set.
struct CLargestChild {
    HWND hParent;
    HWND hFound;
    LONG nArea;
};

BOOL CALLBACK LargestChildProc(HWND hWnd, LPARAM lParam) {
    CLargestChild* p = reinterpret_cast<CLargestChild*>(lParam);
    // EnumChildWindows also reports deeper descendants; comparing the parent keeps the search to
    // direct children of the frame.
    if (GetParent(hWnd) != p->hParent || !IsWindowVisible(hWnd)) return TRUE;
    std::string strClass = ClassName(hWnd);
    // Bars are left out by class, since a wide toolbar could otherwise outgrow the view in a small
    // frame.
    if (strClass == kStatusClass || strClass == "ToolbarWindow32" || strClass == "ReBarWindow32") return TRUE;
    RECT rc;
    GetClientRect(hWnd, &rc);
    LONG nArea = rc.right * rc.bottom;
    // The test of hFound lets the first candidate in even with an area of 0, as in a frame shrunk
    // to nothing. On equal areas the earlier window stays.
    if (!p->hFound || nArea > p->nArea) {
        p->hFound = hWnd;
        p->nArea = nArea;
    }
    return TRUE;
}

// Pairs of a control's top edge on the screen and its text. The edge is kept so that StaticTexts
// can put them in reading order.
struct CStatics {
    std::vector<std::pair<LONG, std::string>> items;
};

BOOL CALLBACK StaticsProc(HWND hWnd, LPARAM lParam) {
    CStatics* p = reinterpret_cast<CStatics*>(lParam);
    if (ClassName(hWnd) != "Static" || !IsWindowVisible(hWnd)) return TRUE;
    std::string strText = WindowText(hWnd);
    // Icon controls are of class Static too and normally have no text; leaving out empty texts
    // drops them.
    if (strText.empty()) return TRUE;
    RECT rc;
    GetWindowRect(hWnd, &rc);
    p->items.emplace_back(rc.top, strText);
    return TRUE;
}

// Appends one press or one release; nothing reaches the system until the array goes to SendInput.
// The scan code is filled in for programs that read it from the message's lParam.
void AddKey(std::vector<INPUT>& inputs, WORD nVk, bool bUp) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = nVk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(nVk, 0));
    in.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    // These keys exist twice on the keyboard. Without the extended flag the event stands for the
    // numeric keypad's key, which Num Lock and Shift can turn into something else.
    switch (nVk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE: in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY; break;
    }
    inputs.push_back(in);
}

// Adds one event for each bit set in nModifiers, pressed or released by bUp. Calls must come in
// pairs around the key, or the modifier stays down for the whole desktop.
void AddModifiers(std::vector<INPUT>& inputs, unsigned nModifiers, bool bUp) {
    if (nModifiers & kShift) AddKey(inputs, VK_SHIFT, bUp);
    if (nModifiers & kCtrl) AddKey(inputs, VK_CONTROL, bUp);
    if (nModifiers & kAlt) AddKey(inputs, VK_MENU, bUp);
}

// The event has no position of its own: a button acts where the cursor stands, so the cursor has
// to be moved and settled before.
void AddMouse(std::vector<INPUT>& inputs, DWORD dwFlags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = dwFlags;
    inputs.push_back(in);
}

// Moves the cursor as real input does, so the target sees WM_MOUSEMOVE.
void AddMoveTo(std::vector<INPUT>& inputs, POINT ptScreen) {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute coordinates run over 65536 units across the primary screen. Half a pixel's worth is
    // added to aim at the middle of the pixel, so rounding cannot land on its neighbour: with cx
    // 1024 and x 100, 6400 + 32 = 6432, which maps back to 100.5 and so to pixel 100.
    in.mi.dx = MulDiv(ptScreen.x, 65536, cx) + (ptScreen.x >= 0 ? 65536 / cx / 2 : 0);
    in.mi.dy = MulDiv(ptScreen.y, 65536, cy) + (ptScreen.y >= 0 ? 65536 / cy / 2 : 0);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(in);
}

// Without a window manager (Xvfb), Wine makes every closing top-level window
// wait two seconds for a manager to withdraw it; windows that Wine frames itself
// close at once and look as on Windows. Set once in the prefix, unless chosen.
void PrepareWine() {
    // One attempt per test process is enough, as the value stays in the Wine prefix. The flag is
    // set before the work, so a failure is not retried at every launch.
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    if (!UnderWine()) return;
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    // The value is written when it cannot be read, which leaves a choice already made in the
    // prefix alone. The 2 counts the letter and its terminator.
    if (RegQueryValueExA(hKey, "Managed", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        RegSetValueExA(hKey, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(hKey);
}

}  // namespace

// ---- skiv.exe and the registry ----

std::string SkivExePath() {
    char sz[MAX_PATH];
    // With a buffer too small the call returns the size needed, not the length copied, so n must
    // be below the buffer's size for sz to hold the path. SKIV_EXE is taken as it is, without a
    // look whether the file exists.
    DWORD n = GetEnvironmentVariableA("SKIV_EXE", sz, sizeof(sz));
    if (n > 0 && n < sizeof(sz)) return sz;
    n = GetModuleFileNameA(nullptr, sz, sizeof(sz));
    if (n == 0 || n >= sizeof(sz)) return "skiv.exe";
    std::string strPath(sz, n);
    size_t nSlash = strPath.find_last_of("\\/");
    // Keeps the trailing slash, so the relative names can be appended directly. For
    // C:\b\tests\e2e.exe the folder is C:\b\tests\, and the second candidate is
    // C:\b\tests\..\skiv.exe.
    std::string strDir = nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
    // The build puts the driver in tests\ below skiv.exe's folder.
    for (const char* pszRel : {"skiv.exe", "..\\skiv.exe"}) {
        std::string strExe = strDir + pszRel;
        if (GetFileAttributesA(strExe.c_str()) != INVALID_FILE_ATTRIBUTES) return strExe;
    }
    // Nothing was found: the path beside the driver is returned all the same, so that Launch can
    // name it in its failure message.
    return strDir + "skiv.exe";
}

bool DeleteSkivKey() {
    // SHDeleteKey is in shlwapi; the two levels below the key are deleted by hand.
    HKEY hKey;
    // A key that is not there is success, since the wanted state is already reached, as on a first
    // run.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSkivKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return true;
    for (;;) {
        char szSub[256];
        DWORD n = sizeof(szSub);
        // Index 0 is asked for each time, because a deletion moves the remaining subkeys up.
        // Counting the index up would skip every second one.
        if (RegEnumKeyExA(hKey, 0, szSub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY hSub;
        if (RegOpenKeyExA(hKey, szSub, 0, KEY_ALL_ACCESS, &hSub) == ERROR_SUCCESS) {
            char szSubSub[256];
            DWORD m = sizeof(szSubSub);
            // The comma expression resets m before each call, since RegEnumKeyExA overwrites it
            // with the length of the name it returned.
            while (m = sizeof(szSubSub),
                   RegEnumKeyExA(hSub, 0, szSubSub, &m, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
                // A subkey that cannot be deleted ends the inner loop. The parent then still has a
                // child, RegDeleteKeyA refuses it below, and the function returns false instead of
                // looping forever.
                if (RegDeleteKeyA(hSub, szSubSub) != ERROR_SUCCESS) break;
            }
            RegCloseKey(hSub);
        }
        if (RegDeleteKeyA(hKey, szSub) != ERROR_SUCCESS) {
            RegCloseKey(hKey);
            return false;
        }
    }
    RegCloseKey(hKey);
    return RegDeleteKeyA(HKEY_CURRENT_USER, kSkivKey) == ERROR_SUCCESS;
}

// RegCreateKeyExA opens the key or makes it with the missing levels above it, so a setting can be
// written straight after DeleteSkivKey.
static bool SetValue(const char* pszName, DWORD dwType, const void* pData, DWORD cb) {
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(hKey, pszName, 0, dwType, static_cast<const BYTE*>(pData), cb);
    RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
}

bool SetSetting(const char* pszName, DWORD dwValue) { return SetValue(pszName, REG_DWORD, &dwValue, sizeof(dwValue)); }

bool SetSetting(const char* pszName, const std::string& strValue) {
    // The size includes the terminating zero, as the registry expects for REG_SZ; GetSetting takes
    // it off again.
    return SetValue(pszName, REG_SZ, strValue.c_str(), static_cast<DWORD>(strValue.size() + 1));
}

// Asks for type and size first, then for the data. A missing value, a missing key and a value of
// another type all give false.
static bool GetValue(const char* pszName, DWORD dwWantType, std::vector<BYTE>* pData) {
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) return false;
    DWORD dwType = 0, cb = 0;
    bool bOk = RegQueryValueExA(hKey, pszName, nullptr, &dwType, nullptr, &cb) == ERROR_SUCCESS && dwType == dwWantType;
    if (bOk) {
        // One zero byte more than reported, so the buffer is never empty and data() is valid for a
        // value of size 0. The resize below cuts back to the bytes really read.
        pData->assign(cb + 1, 0);
        bOk = RegQueryValueExA(hKey, pszName, nullptr, &dwType, pData->data(), &cb) == ERROR_SUCCESS;
        pData->resize(cb);
    }
    RegCloseKey(hKey);
    return bOk;
}

bool GetSetting(const char* pszName, DWORD* pdwValue) {
    std::vector<BYTE> data;
    // The size is checked besides the type, because the registry does not force a REG_DWORD to be
    // four bytes long.
    if (!GetValue(pszName, REG_DWORD, &data) || data.size() != sizeof(DWORD)) return false;
    memcpy(pdwValue, data.data(), sizeof(DWORD));
    return true;
}

bool GetSetting(const char* pszName, std::string* pstrValue) {
    std::vector<BYTE> data;
    if (!GetValue(pszName, REG_SZ, &data)) return false;
    // The stored text may end in a zero, in several or in none, so trailing zeros are stripped
    // rather than one byte taken off. pstrValue is left alone on failure.
    std::string str(data.begin(), data.end());
    while (!str.empty() && str.back() == '\0') str.pop_back();
    *pstrValue = str;
    return true;
}

// An empty list stands for a missing key as well as for a key without values. The names come in
// the registry's order, which tests should not rely on.
std::vector<std::string> SettingNames() {
    std::vector<std::string> names;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char sz[256];
        // Set anew for each value: the call takes it as the buffer's size and gives back the
        // name's length without the terminator.
        DWORD n = sizeof(sz);
        if (RegEnumValueA(hKey, i, sz, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(sz, n);
    }
    RegCloseKey(hKey);
    return names;
}

// ---- CTempFolder ----

CTempFolder::CTempFolder() {
    char szBase[MAX_PATH];
    DWORD n = GetTempPathA(sizeof(szBase), szBase);
    // Falls back to the current folder if there is no usable temp path. The path from GetTempPathA
    // ends in a backslash, so the name can follow directly.
    std::string strBase = (n > 0 && n < sizeof(szBase)) ? std::string(szBase, n) : std::string(".\\");
    for (unsigned i = 0; i < 1000; ++i) {
        char szName[64];
        // Process id and tick count keep parallel and repeated runs apart. Should a name exist,
        // CreateDirectoryA fails and the next i gives another one; after 1000 failures m_strPath
        // stays empty, which SetUp checks for.
        wsprintfA(szName, "skiv-e2e-%lu-%u", GetCurrentProcessId(), GetTickCount() + i);
        std::string strPath = strBase + szName;
        if (CreateDirectoryA(strPath.c_str(), nullptr)) {
            m_strPath = strPath;
            break;
        }
    }
}

// Wine's ntdll exports wine_get_version, Windows' own does not. ntdll is loaded in every Windows
// process, so a look at the loaded module is enough.
bool UnderWine() {
    HMODULE hNtdll = GetModuleHandleA("ntdll.dll");
    return hNtdll && GetProcAddress(hNtdll, "wine_get_version");
}

void RemoveFolder(const std::string& strPath) {
    // SHFileOperation wants a double-zero-terminated list.
    std::string strFrom = strPath;
    // With the zero that c_str() puts after the string this makes the two zeros that end the list.
    // Without it the shell would read on behind the path for more names.
    strFrom.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = strFrom.c_str();
    // No question, error box or progress window, since a test run has nobody to answer them. A
    // failed removal therefore goes unreported.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

CTempFolder::~CTempFolder() {
    // An empty path means that the constructor made no folder, so there is nothing to remove.
    if (!m_strPath.empty()) RemoveFolder(m_strPath);
}

// Replaces an existing file. An empty vector makes an empty file without a WriteFile call, and a
// short write counts as failure.
bool WriteFileBytes(const std::string& strPath, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD cb = 0;
    bool bOk = bytes.empty() ||
               (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &cb, nullptr) && cb == bytes.size());
    CloseHandle(h);
    return bOk;
}

bool CTempFolder::Write(const std::string& strName, const std::vector<uint8_t>& bytes) const {
    return WriteFileBytes(File(strName), bytes);
}

bool CTempFolder::Read(const std::string& strName, std::vector<uint8_t>* pBytes) const {
    HANDLE h = CreateFileA(File(strName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD dwHigh = 0;
    // INVALID_FILE_SIZE in the low half signals an error, and a nonzero high half a file of 4 GB
    // or more; both give false before a buffer is made.
    DWORD dwSize = GetFileSize(h, &dwHigh);
    bool bOk = dwHigh == 0 && dwSize != INVALID_FILE_SIZE;
    if (bOk) {
        pBytes->assign(dwSize, 0);
        DWORD cb = 0;
        bOk = dwSize == 0 || (ReadFile(h, pBytes->data(), dwSize, &cb, nullptr) && cb == dwSize);
    }
    CloseHandle(h);
    return bOk;
}

bool CTempFolder::Exists(const std::string& strName) const {
    return GetFileAttributesA(File(strName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- pixels ----

static BOOL CALLBACK UnpaintedProc(HWND hWnd, LPARAM lParam) {
    // Stops at the first visible child with an update region; hidden ones are passed over, as they
    // get no WM_PAINT and would hold up the wait.
    if (IsWindowVisible(hWnd) && GetUpdateRect(hWnd, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(lParam) = true;
        return FALSE;
    }
    return TRUE;
}

// Waits until neither the window nor a visible descendant has a region left to paint. A window
// that has gone counts as painted, so a box that closes meanwhile does not use up the time.
bool WaitPainted(HWND hWnd, DWORD nMs) {
    return WaitUntil(
        [&] {
            if (!IsWindow(hWnd)) return true;
            bool bUnpainted = GetUpdateRect(hWnd, nullptr, FALSE) != 0;
            if (!bUnpainted) EnumChildWindows(hWnd, UnpaintedProc, reinterpret_cast<LPARAM>(&bUnpainted));
            return !bUnpainted;
        },
        nMs);
}

// Draws into a 32-bit top-down DIB section of cx x cy and keeps its pixels.
template <class Paint>
static bool PaintPixels(int cx, int cy, Paint paint, CCapture* pCapture) {
    HDC hScreen = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    // The negative height puts the top row first in memory, so pixel (x, y) is at index y * cx +
    // x.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    bool bOk = false;
    if (hBitmap && pBits) {
        HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        bOk = paint(hMem, hScreen);
        // GDI may batch drawing calls; they must be carried out before the bits are read directly
        // through pBits.
        GdiFlush();
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back in first.
        SelectObject(hMem, hOld);
        if (bOk) {
            pCapture->m_nWidth = cx;
            pCapture->m_nHeight = cy;
            const uint32_t* p = static_cast<const uint32_t*>(pBits);
            pCapture->m_pixels.assign(p, p + static_cast<size_t>(cx) * cy);
            // The top byte of a BI_RGB pixel is unused and can hold anything. Clearing it lets
            // tests compare pixels as plain 0x00RRGGBB numbers.
            for (uint32_t& px : pCapture->m_pixels) px &= 0x00FFFFFF;
        }
    }
    if (hBitmap) DeleteObject(hBitmap);
    DeleteDC(hMem);
    ReleaseDC(nullptr, hScreen);
    return bOk;
}

// Copies the client area without borders or caption. As the pixels come from the screen, a window
// lying on top would be copied as well; the caller has to see to it that hWnd is in front and
// painted.
testing::AssertionResult CaptureWindow(HWND hWnd, CCapture* pCapture) {
    if (!hWnd || !IsWindow(hWnd)) return testing::AssertionFailure() << "no window to capture";
    RECT rc;
    GetClientRect(hWnd, &rc);
    POINT ptOrigin = {0, 0};
    ClientToScreen(hWnd, &ptOrigin);
    if (rc.right <= 0 || rc.bottom <= 0) return testing::AssertionFailure() << "window to capture is empty";
    // Another process's window cannot paint into our DC (PrintWindow), so the
    // pixels come from the screen.
    bool bOk = PaintPixels(
        rc.right, rc.bottom,
        [&](HDC hMem, HDC hScreen) {
            return BitBlt(hMem, 0, 0, rc.right, rc.bottom, hScreen, ptOrigin.x, ptOrigin.y, SRCCOPY) != 0;
        },
        pCapture);
    if (!bOk) return testing::AssertionFailure() << "BitBlt from the screen failed";
    return testing::AssertionSuccess();
}

// The share of the opaque pixels of icon hIcon, drawn at cx x cy, that the
// capture shows in the icon's colours.
static double IconMatch(HICON hIcon, const CCapture& capture) {
    int cx = capture.m_nWidth, cy = capture.m_nHeight;
    CCapture onBlack, onWhite;
    // Makes a paint function for one background. The icon is drawn on black and on white because a
    // pixel it covers fully comes out the same on both, while a transparent or half transparent
    // one differs.
    auto paintOn = [&](int nStock) {
        return [&, nStock](HDC hMem, HDC) {
            RECT rc = {0, 0, cx, cy};
            FillRect(hMem, &rc, static_cast<HBRUSH>(GetStockObject(nStock)));
            return DrawIconEx(hMem, 0, 0, hIcon, cx, cy, 0, nullptr, DI_NORMAL) != 0;
        };
    };
    if (!PaintPixels(cx, cy, paintOn(BLACK_BRUSH), &onBlack) || !PaintPixels(cx, cy, paintOn(WHITE_BRUSH), &onWhite))
        return 0;
    size_t nOpaque = 0, nSame = 0;
    for (size_t i = 0; i < capture.m_pixels.size(); ++i) {
        // Differs between the backgrounds, so the dialog's own colour shows through here and the
        // pixel says nothing about the icon.
        if (onBlack.m_pixels[i] != onWhite.m_pixels[i]) continue;
        ++nOpaque;
        uint32_t a = onBlack.m_pixels[i], b = capture.m_pixels[i];
        int nDiff = 0;
        for (int nShift = 0; nShift < 24; nShift += 8)
            nDiff = std::max(nDiff,
                             std::abs(static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF)));
        // The largest difference of the three colour channels counts. Up to 8 of 255 is let pass
        // for rounding in drawing: 0xFF0000 against 0xF80000 differs by 7 and matches, 0xF00000 by
        // 15 and does not.
        if (nDiff <= 8) ++nSame;
    }
    // An icon without opaque pixels matches nothing; the test also avoids a division by zero.
    return nOpaque ? static_cast<double>(nSame) / nOpaque : 0;
}

struct CIconStatic {
    HWND hFound;
};

// A Static control keeps its kind in the low style bits, so they are masked before the comparison.
// A text label shares the class but not SS_ICON.
static BOOL CALLBACK IconStaticProc(HWND hWnd, LPARAM lParam) {
    if (ClassName(hWnd) == "Static" && IsWindowVisible(hWnd) &&
        (GetWindowLongA(hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        reinterpret_cast<CIconStatic*>(lParam)->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// ---- CDialogWindow ----

std::string CDialogWindow::Caption() const { return WindowText(m_hWnd); }

// Reads the control with id 0xFFFF, under which a message box keeps its message. A dialog without
// such a control gives an empty string.
std::string CDialogWindow::Text() const { return ItemText(0xFFFF); }

std::string CDialogWindow::ItemText(int nId) const {
    HWND hItem = GetDlgItem(m_hWnd, nId);
    return hItem ? WindowText(hItem) : std::string();
}

// True when the control exists, answered in time and accepted the text. WM_SETTEXT is marshalled
// between processes, so the pointer into this process may be passed.
bool CDialogWindow::SetItemText(int nId, const std::string& strText) const {
    HWND hItem = GetDlgItem(m_hWnd, nId);
    DWORD_PTR nResult = 0;
    return hItem &&
           SendMessageTimeoutA(hItem, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strText.c_str()), SMTO_ABORTIFHUNG,
                               kWaitMs, &nResult) &&
           nResult;
}

bool CDialogWindow::HasItem(int nId) const { return GetDlgItem(m_hWnd, nId) != nullptr; }

bool CDialogWindow::IsItemEnabled(int nId) const {
    HWND hItem = GetDlgItem(m_hWnd, nId);
    return hItem && IsWindowEnabled(hItem);
}

// Returns the BST_ value, 0 for unchecked and 1 for checked. -1 means that the item is missing or
// did not answer, so a test for 0 does not pass by accident.
int CDialogWindow::ItemCheck(int nId) const {
    HWND hItem = GetDlgItem(m_hWnd, nId);
    DWORD_PTR nResult = 0;
    if (!hItem || !SendMessageTimeoutA(hItem, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &nResult)) return -1;
    return static_cast<int>(nResult);
}

bool CDialogWindow::Press(int nId) const {
    HWND hItem = GetDlgItem(m_hWnd, nId);
    if (!hItem) return false;
    // A message box answers a button's WM_COMMAND; BM_CLICK goes the way of a
    // real click and needs the button enabled, as a user would.
    if (!IsWindowEnabled(hItem)) return false;
    // Posted and not sent: the click may open another modal box, and a sent message would return
    // only after that box had closed. True means queued, so wait for the effect, for example with
    // WaitForClose.
    return PostMessageA(hItem, BM_CLICK, 0, 0) != 0;
}

struct CDefButton {
    int nId;
};

// The kind of button is a number in the low style bits and not a flag of its own, hence the mask
// before the comparison.
static BOOL CALLBACK DefButtonProc(HWND hWnd, LPARAM lParam) {
    if (ClassName(hWnd) == "Button" && (GetWindowLongA(hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        reinterpret_cast<CDefButton*>(lParam)->nId = GetDlgCtrlID(hWnd);
        return FALSE;
    }
    return TRUE;
}

// Returns the id of the default button, or 0 when there is none or the dialog does not answer. The
// styles are asked first, and DM_GETDEFID where no button carries the default style.
int CDialogWindow::DefaultButton() const {
    // Wine's message box marks its default button by style only; DM_GETDEFID
    // answers IDOK there whatever the default is.
    CDefButton find = {0};
    EnumChildWindows(m_hWnd, DefButtonProc, reinterpret_cast<LPARAM>(&find));
    if (find.nId) return find.nId;
    DWORD_PTR nResult = 0;
    if (!SendMessageTimeoutA(m_hWnd, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &nResult)) return 0;
    // The answer holds the id in its low word, valid if the high word is DC_HASDEFID.
    return HIWORD(nResult) == DC_HASDEFID ? LOWORD(nResult) : 0;
}

// kNone means that the box shows no icon; kUnknown that it shows one which matched none of the
// candidates within a second.
EIcon CDialogWindow::Icon() const {
    CIconStatic find = {nullptr};
    EnumChildWindows(m_hWnd, IconStaticProc, reinterpret_cast<LPARAM>(&find));
    // Wine keeps an icon control without icon in a box that has none.
    DWORD_PTR hIcon = 0;
    if (!find.hFound || !SendMessageTimeoutA(find.hFound, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &hIcon) ||
        !hIcon)
        return EIcon::kNone;
    // The icon's handle belongs to skiv's process; its pixels on the screen are
    // compared with the system icons drawn here, again for a while, since the
    // box may not have painted yet.
    struct {
        EIcon eIcon;
        LPCSTR pszId;
    } const candidates[] = {
        {EIcon::kWarning, IDI_EXCLAMATION},
        {EIcon::kInformation, IDI_ASTERISK},
        {EIcon::kError, IDI_HAND},
        {EIcon::kQuestion, IDI_QUESTION},
    };
    EIcon eBest = EIcon::kUnknown;
    CCapture capture;
    WaitUntil(
        [&] {
            if (!CaptureWindow(find.hFound, &capture)) return false;
            // The bar starts at 90 percent and rises with each better candidate, so the best match
            // wins and not the first. With 0.93 for the warning and 0.99 for the error icon the
            // result is kError.
            double dBest = 0.9;
            for (const auto& c : candidates) {
                double d = IconMatch(LoadIconA(nullptr, c.pszId), capture);
                if (d > dBest) {
                    dBest = d;
                    eBest = c.eIcon;
                }
            }
            return eBest != EIcon::kUnknown;
        },
        1000);
    return eBest;
}

// Texts from top to bottom. The stable sort keeps controls on the same line in the order in which
// the dialog enumerates them.
std::vector<std::string> CDialogWindow::StaticTexts() const {
    CStatics statics;
    EnumChildWindows(m_hWnd, StaticsProc, reinterpret_cast<LPARAM>(&statics));
    std::stable_sort(statics.items.begin(), statics.items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& item : statics.items) texts.push_back(item.second);
    return texts;
}

testing::AssertionResult CDialogWindow::WaitForClose(DWORD nMs) const {
    // A hidden dialog counts as closed, as some are hidden before they are destroyed.
    if (WaitUntil([&] { return !IsWindow(m_hWnd) || !IsWindowVisible(m_hWnd); }, nMs))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "dialog " << Quote(Caption()) << " still open after " << nMs << " ms";
}

// ---- CSkiv ----

CSkiv::~CSkiv() { Terminate(); }

// Can be called at any time and repeatedly: each handle is tested before use and reset afterwards.
// Launch, TearDown and the destructor all rely on that.
void CSkiv::Terminate() {
    if (m_hInputHook) UnhookWindowsHookEx(m_hInputHook);
    if (m_hMenuHook) UnhookWindowsHookEx(m_hMenuHook);
    if (m_pProbeBlock) UnmapViewOfFile(m_pProbeBlock);
    if (m_hProbeBlock) CloseHandle(m_hProbeBlock);
    // Clearing the input hook matters most, since EnsureProbe takes it as the sign that the probe
    // is ready and would otherwise skip the setup for the next process.
    m_hInputHook = nullptr;
    m_hMenuHook = nullptr;
    m_pProbeBlock = nullptr;
    m_hProbeBlock = nullptr;
    if (!m_pi.hProcess) return;
    // A wait of 0 asks whether the process still runs. One that has ended is not terminated again,
    // only its handles are closed.
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_pi.hProcess, 255);
        // TerminateProcess returns before the process has gone. Waiting makes sure that its open
        // files are released, so the scratch folder can be deleted afterwards.
        WaitForSingleObject(m_pi.hProcess, kWaitMs);
    }
    CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
    m_pi = PROCESS_INFORMATION();
    m_hFrame = nullptr;
}

// Starts the process and returns at once, without waiting for a window, so m_hFrame stays null.
// Use it where skiv may end by itself or show no frame; Start builds on it and finds the frame.
testing::AssertionResult CSkiv::Launch(const std::string& strArgs, const std::string& strWorkDir) {
    Terminate();
    PrepareWine();
    std::string strExe = SkivExePath();
    if (GetFileAttributesA(strExe.c_str()) == INVALID_FILE_ATTRIBUTES)
        return testing::AssertionFailure() << "no skiv.exe at " << Quote(strExe) << " (set SKIV_EXE)";
    // The path is quoted because it may contain spaces. strArgs is appended as it is, so file
    // names with spaces in it need their own quotes.
    std::string strCmd = "\"" + strExe + "\"";
    if (!strArgs.empty()) strCmd += " " + strArgs;
    // CreateProcessA takes a non-const command line, so it gets a zero-terminated copy of its own.
    std::vector<char> cmd(strCmd.begin(), strCmd.end());
    cmd.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    if (!CreateProcessA(strExe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        strWorkDir.empty() ? nullptr : strWorkDir.c_str(), &si, &m_pi))
        return testing::AssertionFailure() << "CreateProcess " << Quote(strCmd) << " failed, error " << GetLastError();
    return testing::AssertionSuccess();
}

testing::AssertionResult CSkiv::Start(const std::string& strArgs, const std::string& strWorkDir) {
    testing::AssertionResult r = Launch(strArgs, strWorkDir);
    if (!r) return r;
    // Built once more for the failure messages only; the process already runs by now.
    std::string strCmd = "\"" + SkivExePath() + "\"";
    if (!strArgs.empty()) strCmd += " " + strArgs;
    // Returns once skiv first waits for input. This alone does not prove that the frame is
    // visible, so the loop below still polls for it.
    WaitForInputIdle(m_pi.hProcess, kWaitMs);
    DWORD dwPid = m_pi.dwProcessId;
    bool bFound = WaitUntil([&] {
        // A message box is captioned "skiv" too, and may lie above the frame
        // (a file from the command line that cannot be read); the frame is no
        // dialog.
        m_hFrame = FindTop(dwPid, nullptr, "skiv", nullptr, "#32770");
        // The end of the process stops the wait too, so a crash at startup is reported at once
        // with its exit code and not after the full time.
        return m_hFrame != nullptr || WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0;
    });
    if (m_hFrame) return testing::AssertionSuccess();
    DWORD dwCode = 0;
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(m_pi.hProcess, &dwCode))
        return testing::AssertionFailure()
               << Quote(strCmd) << " ended with code " << dwCode << " before showing a window captioned \"...skiv\"";
    return testing::AssertionFailure() << "no visible window captioned \"...skiv\" of " << Quote(strCmd) << " after "
                                       << kWaitMs << " ms" << (bFound ? "" : "");
}

// A process handle becomes signalled when the process ends, so a timeout on a wait of 0 means that
// it still runs.
bool CSkiv::IsRunning() const { return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }

std::string CSkiv::Caption() const { return m_hFrame ? WindowText(m_hFrame) : std::string(); }

testing::AssertionResult CSkiv::WaitForCaption(const std::string& strExpected, DWORD nMs) const {
    std::string strLast;
    // Keeps the caption last read, so the failure message shows the very text that was compared
    // and not a later one.
    if (WaitUntil([&] { return (strLast = Caption()) == strExpected; }, nMs)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "caption " << Quote(strExpected) << " awaited for " << nMs << " ms, it is "
                                       << Quote(strLast);
}

HWND CSkiv::FindChild(const char* pszClass) const {
    CFindChild find = {pszClass, nullptr};
    if (m_hFrame) EnumChildWindows(m_hFrame, FindChildProc, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

HWND CSkiv::StatusBar() const { return FindChild(kStatusClass); }

// Takes the frame's largest visible direct child that is no bar as the view, without needing its
// class name. It is searched anew at each call, so a view that skiv recreates is found again.
HWND CSkiv::View() const {
    CLargestChild find = {m_hFrame, nullptr, 0};
    if (m_hFrame) EnumChildWindows(m_hFrame, LargestChildProc, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

std::string CSkiv::StatusText(int nPart) const {
    HWND hBar = StatusBar();
    if (!hBar) return std::string();
    // SB_GETTEXT is not marshalled between processes: the status bar writes
    // through the pointer in its own address space, so the buffer is made there.
    DWORD_PTR nLength = 0;
    if (!SendMessageTimeoutA(hBar, SB_GETTEXTLENGTHA, nPart, 0, SMTO_ABORTIFHUNG, kWaitMs, &nLength))
        return std::string();
    // The length may count characters rather than bytes (Wine's comctl32 does).
    SIZE_T cb = std::max<SIZE_T>(4096, 2 * (LOWORD(nLength) + 1));
    void* pRemote = VirtualAllocEx(m_pi.hProcess, nullptr, cb, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!pRemote) return std::string();
    std::string strText;
    DWORD_PTR nResult = 0;
    if (SendMessageTimeoutA(hBar, SB_GETTEXTA, nPart, reinterpret_cast<LPARAM>(pRemote), SMTO_ABORTIFHUNG, kWaitMs,
                            &nResult)) {
        // ReadProcessMemory copies the text over; strnlen then stays within the bytes actually
        // read, even if no zero is among them.
        std::vector<char> buf(cb + 1, 0);
        SIZE_T cbRead = 0;
        if (ReadProcessMemory(m_pi.hProcess, pRemote, buf.data(), cb, &cbRead))
            strText.assign(buf.data(), strnlen(buf.data(), cbRead));
    }
    // MEM_RELEASE requires a size of 0 and frees the whole allocation. It stands after the read on
    // each path, so repeated polling does not eat up skiv's address space.
    VirtualFreeEx(m_pi.hProcess, pRemote, 0, MEM_RELEASE);
    return strText;
}

testing::AssertionResult CSkiv::WaitForStatusText(const std::string& strExpected, DWORD nMs) const {
    // Checked before the wait: StatusText gives an empty string without a bar, which would pass
    // for an expected empty text.
    if (!StatusBar())
        return testing::AssertionFailure() << "skiv has no status bar (awaited " << Quote(strExpected) << ")";
    std::string strLast;
    if (WaitUntil([&] { return (strLast = StatusText()) == strExpected; }, nMs)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status text " << Quote(strExpected) << " awaited for " << nMs
                                       << " ms, it is " << Quote(strLast);
}

static std::string DriverFolder() {
    char sz[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, sz, sizeof(sz));
    if (n == 0 || n >= sizeof(sz)) return std::string();
    std::string strPath(sz, n);
    size_t nSlash = strPath.find_last_of("\\/");
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

// Sets up the shared block and the two hooks on first use. The input hook is set last and so
// stands for the whole setup; after a failure halfway the next call keeps what exists and tries
// the rest.
testing::AssertionResult CSkiv::EnsureProbe() const {
    if (!IsRunning() || !m_hFrame) return testing::AssertionFailure() << "skiv is not running";
    if (m_hInputHook) return testing::AssertionSuccess();
    char szName[64];
    ProbeBlockName(szName, m_pi.dwProcessId);
    if (!m_pProbeBlock) {
        // The block is made before the hooks are set, so it exists by the time hook code runs in
        // skiv. It is backed by the paging file and starts out zeroed, which no serial equals, as
        // they start from the increment.
        m_hProbeBlock =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(CProbeBlock), szName);
        m_pProbeBlock = m_hProbeBlock ? MapViewOfFile(m_hProbeBlock, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        if (!m_pProbeBlock) return testing::AssertionFailure() << "could not make the shared block " << szName;
    }
    std::string strDll = DriverFolder() + "skiv_e2e_hook.dll";
    HMODULE hDll = LoadLibraryA(strDll.c_str());
    if (!hDll) return testing::AssertionFailure() << "could not load " << Quote(strDll);
    // A 32-bit stdcall function may be exported with its argument bytes in the name: a hook
    // procedure takes three arguments of 4 bytes, hence @12. If that name is missing, the plain
    // one is looked up.
    auto proc = [&](const char* pszName, const char* pszDecorated) {
        FARPROC p = GetProcAddress(hDll, pszDecorated);
        return reinterpret_cast<HOOKPROC>(p ? p : GetProcAddress(hDll, pszName));
    };
    HOOKPROC pMenu = proc("MenuProbeHook", "MenuProbeHook@12");
    HOOKPROC pInput = proc("InputProbeHook", "InputProbeHook@12");
    if (!pMenu || !pInput)
        return testing::AssertionFailure() << Quote(strDll) << " lacks MenuProbeHook or InputProbeHook";
    // WH_CALLWNDPROC sees messages that are sent, WH_GETMESSAGE those taken from the queue, such
    // as input and posted ones; the probes need both. Naming the thread limits the hooks to skiv's
    // first thread.
    if (!m_hMenuHook) m_hMenuHook = SetWindowsHookExA(WH_CALLWNDPROC, pMenu, hDll, m_pi.dwThreadId);
    if (m_hMenuHook) m_hInputHook = SetWindowsHookExA(WH_GETMESSAGE, pInput, hDll, m_pi.dwThreadId);
    if (!m_hInputHook)
        return testing::AssertionFailure() << "SetWindowsHookEx into skiv failed, error " << GetLastError();
    return testing::AssertionSuccess();
}

// Sends a registered message that makes the hook write the menu into the shared block, then copies
// it out. The items come as a flat list in which m_nDepth tells the level.
testing::AssertionResult CSkiv::ReadMenu(std::vector<CMenuItem>* pItems) const {
    pItems->clear();
    testing::AssertionResult r = EnsureProbe();
    if (!r) return r;
    auto* pBlock = static_cast<CProbeBlock*>(m_pProbeBlock);
    LONG nSerial = ++m_nMenuSerial;
    DWORD_PTR nResult = 0;
    // The hook runs in skiv's thread before the frame gets the message, so the
    // block is filled when the call returns.
    if (!SendMessageTimeoutA(m_hFrame, RegisterWindowMessageA(kMenuProbeMessage), nSerial, 0, SMTO_ABORTIFHUNG, kWaitMs,
                             &nResult))
        return testing::AssertionFailure() << "skiv did not answer the menu probe within " << kWaitMs << " ms";
    // Exchanging the serial for itself changes nothing and serves as an atomic read. A different
    // value means that the message was answered without the hook, and the block still holds old
    // data or none.
    if (InterlockedCompareExchange(&pBlock->nMenuSerial, nSerial, nSerial) != nSerial)
        return testing::AssertionFailure() << "the menu probe did not run inside skiv (hook library not loaded)";
    // The count was written in another process; the limit keeps the loop inside the entries array.
    LONG nCount = std::min<LONG>(pBlock->nCount, kMenuProbeMaxEntries);
    for (LONG i = 0; i < nCount; ++i) {
        const CMenuProbeEntry& entry = pBlock->entries[i];
        CMenuItem item;
        item.m_bFound = true;
        item.m_nDepth = entry.nDepth;
        item.m_nId = entry.nId;
        item.m_bPopup = entry.bPopup != 0;
        item.m_bSeparator = (entry.fType & MFT_SEPARATOR) != 0;
        item.m_bEnabled = !(entry.fState & MFS_GRAYED);
        item.m_bChecked = (entry.fState & MFS_CHECKED) != 0;
        item.m_strText.assign(entry.szText, strnlen(entry.szText, sizeof(entry.szText)));
        pItems->push_back(item);
    }
    // Tested after the copy, so on this failure pItems still holds the entries that fitted.
    if (pBlock->bTruncated)
        return testing::AssertionFailure() << "skiv's menu has more than " << kMenuProbeMaxEntries << " entries";
    return testing::AssertionSuccess();
}

// Popups and separators are passed over, since their ids do not name a command. If the menu cannot
// be read or has no such id, a default-made item comes back.
CMenuItem CSkiv::MenuItem(UINT nId) const {
    std::vector<CMenuItem> items;
    ReadMenu(&items);
    for (const CMenuItem& item : items) {
        if (!item.m_bPopup && !item.m_bSeparator && item.m_nId == nId) return item;
    }
    return CMenuItem();
}

std::string CSkiv::MenuBarText(int nPos) const {
    std::vector<CMenuItem> items;
    ReadMenu(&items);
    int nAt = 0;
    for (const CMenuItem& item : items) {
        // Counts entries of depth 0 from 0 upwards, and nAt moves on for these alone: with nPos 1
        // the first one compares 0, the entries below it are skipped, and the second one matches.
        if (item.m_nDepth == 0 && nAt++ == nPos) return item.m_strText;
    }
    return std::string();
}

// Posted, so a command that opens a modal dialog does not block the test. The high word 0 marks it
// as coming from a menu.
bool CSkiv::Command(UINT nId) const { return m_hFrame && PostMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(nId, 0), 0); }

// Queues the key for one window without needing skiv in front. Posted messages do not change the
// keyboard state, so modifiers cannot be given this way; PressKey is for those.
bool CSkiv::PostKey(UINT nVk, HWND hWnd) const {
    if (!hWnd) {
        // Without a window given, the key goes where real typing would: to the focused window of
        // skiv's thread, else to the view, else to the frame.
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(m_pi.dwThreadId, &info) && info.hwndFocus)
            hWnd = info.hwndFocus;
        else
            hWnd = View() ? View() : m_hFrame;
    }
    if (!hWnd) return false;
    UINT nScan = MapVirtualKeyA(nVk, 0);
    // Repeat count 1 in the low word and the scan code from bit 16. The release adds bit 30 for
    // "was down" and bit 31 for "going up": scan code 0x1C gives 0x001C0001 and 0xC01C0001.
    LPARAM lDown = 1 | (static_cast<LPARAM>(nScan) << 16);
    LPARAM lUp = lDown | (1u << 30) | (1u << 31);
    return PostMessageA(hWnd, WM_KEYDOWN, nVk, lDown) && PostMessageA(hWnd, WM_KEYUP, nVk, lUp);
}

// The system may refuse SetForegroundWindow or carry it out later, so the result is polled for up
// to two seconds.
bool CSkiv::BringToFront() const {
    if (!m_hFrame) return false;
    SetForegroundWindow(m_hFrame);
    return WaitUntil([&] { return GetForegroundWindow() == m_hFrame; }, 2000);
}

// Sends the events as real input and returns once skiv's thread has taken the last of them from
// its queue. That does not mean that skiv has finished handling it; WaitForIdle is there for that.
testing::AssertionResult CSkiv::SendTracked(std::vector<INPUT>& inputs, const char* pszWhat) const {
    testing::AssertionResult r = EnsureProbe();
    if (!r) return r;
    // Every event carries the serial, so the hook can tell when skiv has taken
    // the last one: a posted message or a check made earlier would overtake it.
    LONG nSerial = ++m_nInputSerial;
    for (INPUT& in : inputs) {
        if (in.type == INPUT_KEYBOARD)
            in.ki.dwExtraInfo = static_cast<ULONG_PTR>(nSerial);
        else
            in.mi.dwExtraInfo = static_cast<ULONG_PTR>(nSerial);
    }
    // SendInput returns how many events went in. Fewer than asked means that input was blocked,
    // and the wait below would then run out for nothing.
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        return testing::AssertionFailure() << "SendInput of " << pszWhat << " failed, error " << GetLastError();
    auto* pBlock = static_cast<CProbeBlock*>(m_pProbeBlock);
    if (WaitUntil([&] { return InterlockedCompareExchange(&pBlock->nInputSerial, 0, 0) == nSerial; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "skiv did not take " << pszWhat << " from its input queue within " << kWaitMs
                                       << " ms (window not in front, or skiv busy)";
}

// SendInput goes to whichever window has the focus, so a frame that is not in front is a failure
// here; the keys would end up in another program.
testing::AssertionResult CSkiv::PressKey(UINT nVk, unsigned nModifiers) const {
    if (!BringToFront())
        return testing::AssertionFailure() << "could not bring skiv's frame to the front for key " << nVk;
    std::vector<INPUT> inputs;
    // Press and release of the whole chord go in one array, so no other input gets in between and
    // no modifier is left down. Ctrl with O gives: Ctrl down, O down, O up, Ctrl up.
    AddModifiers(inputs, nModifiers, false);
    AddKey(inputs, static_cast<WORD>(nVk), false);
    AddKey(inputs, static_cast<WORD>(nVk), true);
    AddModifiers(inputs, nModifiers, true);
    return SendTracked(inputs, "a key press");
}

static testing::AssertionResult ToScreen(HWND hWnd, POINT pt, POINT* pScreen) {
    if (!hWnd || !IsWindow(hWnd)) return testing::AssertionFailure() << "no window for mouse input";
    *pScreen = pt;
    if (!ClientToScreen(hWnd, pScreen)) return testing::AssertionFailure() << "ClientToScreen failed";
    return testing::AssertionSuccess();
}

// Moves the cursor and returns when it has stayed there for 50 ms without stray mouse messages, so
// that a button event can follow.
testing::AssertionResult CSkiv::MoveCursor(POINT ptScreen) const {
    // A move to where the cursor is makes no message that could be awaited.
    POINT ptNow = {};
    if (GetCursorPos(&ptNow) && ptNow.x == ptScreen.x && ptNow.y == ptScreen.y) return testing::AssertionSuccess();
    std::vector<INPUT> inputs;
    AddMoveTo(inputs, ptScreen);
    testing::AssertionResult r = SendTracked(inputs, "a mouse move");
    if (!r) return r;
    // Under Wine the moves warp the X pointer, and the X server's reports of
    // those warps reach skiv later as mouse moves of their own: wait until they
    // are through, or one could put the cursor back before the next button event.
    auto* pBlock = static_cast<CProbeBlock*>(m_pProbeBlock);
    // No count is ever -1, so the first poll is taken as a change and starts the quiet time
    // afresh.
    LONG nLast = -1;
    DWORD dwQuietSince = GetTickCount();
    bool bSettled = WaitUntil(
        [&] {
            LONG n = InterlockedCompareExchange(&pBlock->nForeignMouse, 0, 0);
            if (n != nLast) {
                nLast = n;
                dwQuietSince = GetTickCount();
            }
            GetCursorPos(&ptNow);
            if (ptNow.x != ptScreen.x || ptNow.y != ptScreen.y) dwQuietSince = GetTickCount();
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x22 is 0x32, that is 50. A stray message or a displaced cursor above starts the 50
            // ms again.
            return GetTickCount() - dwQuietSince >= 50;
        },
        2000);
    if (bSettled) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the cursor did not stay at (" << ptScreen.x << ", " << ptScreen.y
                                       << ") on the screen, it is at (" << ptNow.x << ", " << ptNow.y << ")";
}

// pt is in client coordinates of hWnd, or of the view if hWnd is null. The frame is not brought
// forward here, so a window lying above would get the move.
testing::AssertionResult CSkiv::MouseMove(POINT pt, HWND hWnd) const {
    POINT ptScreen;
    testing::AssertionResult r = ToScreen(hWnd ? hWnd : View(), pt, &ptScreen);
    if (!r) return r;
    return MoveCursor(ptScreen);
}

testing::AssertionResult CSkiv::Click(POINT pt, HWND hWnd) const {
    POINT ptScreen;
    testing::AssertionResult r = ToScreen(hWnd ? hWnd : View(), pt, &ptScreen);
    if (!r) return r;
    BringToFront();
    r = MoveCursor(ptScreen);
    if (!r) return r;
    // Button events come after the cursor has settled and in an array of their own, since they
    // carry no position and act where the cursor is.
    std::vector<INPUT> inputs;
    AddMouse(inputs, MOUSEEVENTF_LEFTDOWN);
    AddMouse(inputs, MOUSEEVENTF_LEFTUP);
    return SendTracked(inputs, "a click");
}

// Press, moves and release are sent one after the other and each is waited for, so skiv handles
// the press at ptFrom before the first move arrives.
testing::AssertionResult CSkiv::Drag(POINT ptFrom, POINT ptTo, HWND hWnd) const {
    if (!hWnd) hWnd = View();
    POINT ptA, ptB;
    testing::AssertionResult r = ToScreen(hWnd, ptFrom, &ptA);
    if (!r) return r;
    ToScreen(hWnd, ptTo, &ptB);
    BringToFront();
    // The cursor must be at the start before the button goes down, or skiv would begin the drag
    // elsewhere.
    if (!(r = MoveCursor(ptA))) return r;
    std::vector<INPUT> inputs;
    AddMouse(inputs, MOUSEEVENTF_LEFTDOWN);
    if (!(r = SendTracked(inputs, "a button press"))) return r;
    // Steps on the way, so skiv sees a drag and not a jump.
    const int nSteps = 4;
    for (int i = 1; i <= nSteps; ++i) {
        // Multiplied before dividing, so the last step hits ptB exactly. From (10, 10) to (50, 30)
        // it goes over (20, 15), (30, 20) and (40, 25). In a drag of fewer than four pixels some
        // steps stay put, which MoveCursor accepts at once.
        POINT pt = {ptA.x + (ptB.x - ptA.x) * i / nSteps, ptA.y + (ptB.y - ptA.y) * i / nSteps};
        if (!(r = MoveCursor(pt))) return r;
    }
    inputs.clear();
    AddMouse(inputs, MOUSEEVENTF_LEFTUP);
    return SendTracked(inputs, "a button release");
}

// Writes the names into the shared block and has the hook act on them inside skiv, since a drop
// handle made in this process would not serve there.
testing::AssertionResult CSkiv::DropFiles(const std::vector<std::string>& files) const {
    testing::AssertionResult r = EnsureProbe();
    if (!r) return r;
    auto* pBlock = static_cast<CProbeBlock*>(m_pProbeBlock);
    size_t nAt = 0;
    for (const std::string& strFile : files) {
        // The 2 stands for the zero after this name and the one that ends the list. "a.bmp" and
        // "b.bmp" take 6 + 6 + 1 = 13 bytes.
        if (nAt + strFile.size() + 2 > sizeof(pBlock->szDropFiles))
            return testing::AssertionFailure()
                   << "the names to drop exceed " << sizeof(pBlock->szDropFiles) << " bytes";
        memcpy(pBlock->szDropFiles + nAt, strFile.c_str(), strFile.size() + 1);
        nAt += strFile.size() + 1;
    }
    pBlock->szDropFiles[nAt] = '\0';
    // With no names the line above wrote a single zero; the second one completes the double zero
    // that ends an empty list.
    if (files.empty()) pBlock->szDropFiles[nAt + 1] = '\0';
    LONG nSerial = ++m_nDropSerial;
    DWORD_PTR nResult = 0;
    if (!SendMessageTimeoutA(m_hFrame, RegisterWindowMessageA(kDropProbeMessage), nSerial, 0, SMTO_ABORTIFHUNG, kWaitMs,
                             &nResult))
        return testing::AssertionFailure() << "skiv did not answer the drop probe within " << kWaitMs << " ms";
    if (InterlockedCompareExchange(&pBlock->nDropSerial, nSerial, nSerial) != nSerial)
        return testing::AssertionFailure() << "the drop probe did not run inside skiv (hook library not loaded)";
    return testing::AssertionSuccess();
}

// Posts a probe behind the messages already queued and reads whether skiv found itself idle or
// busy when it took it. Busy answers lead to another probe until nMs is used up.
testing::AssertionResult CSkiv::WaitForIdle(DWORD nMs) const {
    testing::AssertionResult r = EnsureProbe();
    if (!r) return r;
    auto* pBlock = static_cast<CProbeBlock*>(m_pProbeBlock);
    const UINT nMessage = RegisterWindowMessageA(kIdleProbeMessage);
    const DWORD dwStart = GetTickCount();
    int nProbes = 0;
    for (;;) {
        // Each probe that finds skiv busy is itself followed by an idle pass, so
        // the next one finds it waiting unless skiv has work of its own.
        const LONG nSerial = ++m_nIdleSerial;
        if (!PostMessageA(m_hFrame, nMessage, static_cast<WPARAM>(nSerial), 0))
            return testing::AssertionFailure() << "could not post the idle probe, error " << GetLastError();
        ++nProbes;
        const DWORD dwSpent = GetTickCount() - dwStart;
        const bool bAnswered = WaitUntil(
            [&] {
                return InterlockedCompareExchange(&pBlock->nIdleSerial, 0, 0) == nSerial ||
                       InterlockedCompareExchange(&pBlock->nBusySerial, 0, 0) == nSerial;
            },
            dwSpent < nMs ? nMs - dwSpent : 0);
        if (bAnswered && InterlockedCompareExchange(&pBlock->nIdleSerial, 0, 0) == nSerial)
            return testing::AssertionSuccess();
        // No answer means that skiv does not fetch messages at all; a busy answer after the time
        // is up means that it kept working. The message tells the two apart.
        if (!bAnswered || GetTickCount() - dwStart >= nMs)
            return testing::AssertionFailure()
                   << "skiv did not go idle within " << nMs << " ms (" << nProbes << " probes"
                   << (bAnswered ? ", each found it busy)" : ", the last one not taken)");
    }
}

// #32770 is the window class of standard dialogs and message boxes. hExcept lets a caller find a
// second dialog while the first is open. The process id is tested, as there is none before Launch.
HWND CSkiv::FindDialog(HWND hExcept) const {
    return m_pi.dwProcessId ? FindTop(m_pi.dwProcessId, "#32770", nullptr, hExcept) : nullptr;
}

testing::AssertionResult CSkiv::WaitForDialog(CDialogWindow* pDialog, const std::string& strCaption, DWORD nMs) const {
    HWND hFound = nullptr;
    std::string strSeen;
    bool bOk = WaitUntil(
        [&] {
            hFound = FindDialog();
            if (!hFound) return false;
            strSeen = WindowText(hFound);
            // An empty caption accepts any dialog. Otherwise the uppermost dialog has to carry
            // exactly this caption; one with another caption keeps the wait going and is named in
            // the failure.
            return strCaption.empty() || strSeen == strCaption;
        },
        nMs);
    if (bOk) {
        pDialog->m_hWnd = hFound;
        // The window can be visible before its contents are drawn; waiting here lets Icon and
        // captures find finished pixels.
        WaitPainted(hFound, nMs);
        return testing::AssertionSuccess();
    }
    testing::AssertionResult r = testing::AssertionFailure();
    r << "dialog " << (strCaption.empty() ? std::string("of skiv") : Quote(strCaption)) << " awaited for " << nMs
      << " ms";
    if (hFound) r << ", a dialog " << Quote(strSeen) << " is open";
    if (!IsRunning()) r << "; skiv has ended";
    return r;
}

testing::AssertionResult CSkiv::WaitForMessageBox(CDialogWindow* pBox, DWORD nMs) const {
    return WaitForDialog(pBox, "skiv", nMs);
}

// Looks once and does not wait, so a dialog still on its way is missed. Call it when skiv has
// settled, for example after WaitForIdle.
testing::AssertionResult CSkiv::ExpectNoDialog() const {
    HWND hDialog = FindDialog();
    if (!hDialog) return testing::AssertionSuccess();
    CDialogWindow dialog;
    dialog.m_hWnd = hDialog;
    return testing::AssertionFailure() << "a dialog " << Quote(dialog.Caption()) << " is open, text "
                                       << Quote(dialog.Text());
}

testing::AssertionResult CSkiv::Capture(CCapture* pCapture, HWND hWnd) const {
    if (!hWnd) hWnd = View();
    // The pixels are read from the screen, so the frame comes to the front and finishes painting
    // before the copy is made.
    BringToFront();
    WaitPainted(m_hFrame, kWaitMs);
    return CaptureWindow(hWnd, pCapture);
}

bool CSkiv::Close() const { return m_hFrame && PostMessageA(m_hFrame, WM_CLOSE, 0, 0); }

// Expects that the end was already asked for, by Close or a command. pdwExitCode is written on
// success only.
testing::AssertionResult CSkiv::WaitForExit(DWORD* pdwExitCode, DWORD nMs) {
    if (!m_pi.hProcess) return testing::AssertionFailure() << "skiv was not started";
    if (WaitForSingleObject(m_pi.hProcess, nMs) != WAIT_OBJECT_0) {
        testing::AssertionResult r = testing::AssertionFailure();
        r << "skiv still running " << nMs << " ms after it was told to end";
        // A process that does not end often waits in a modal box, such as a question about saving,
        // so an open dialog is added to the failure message.
        HWND hDialog = FindDialog();
        if (hDialog) {
            CDialogWindow dialog;
            dialog.m_hWnd = hDialog;
            r << "; a dialog " << Quote(dialog.Caption()) << " is open, text " << Quote(dialog.Text());
        }
        return r;
    }
    DWORD dwCode = 0;
    GetExitCodeProcess(m_pi.hProcess, &dwCode);
    *pdwExitCode = dwCode;
    // The window went with the process, and its handle could be given to another one. The process
    // handles stay open until Terminate, so IsRunning still answers correctly.
    m_hFrame = nullptr;
    return testing::AssertionSuccess();
}

// Fails if a dialog holds skiv back. To answer such a dialog, call Close, deal with it and then
// call WaitForExit.
testing::AssertionResult CSkiv::CloseAndExpectExit(DWORD dwExpected, DWORD nMs) {
    if (!Close()) return testing::AssertionFailure() << "could not post WM_CLOSE to skiv's frame";
    DWORD dwCode = 0;
    testing::AssertionResult r = WaitForExit(&dwCode, nMs);
    if (!r) return r;
    if (dwCode != dwExpected)
        return testing::AssertionFailure() << "skiv ended with code " << dwCode << ", expected " << dwExpected;
    return testing::AssertionSuccess();
}

// ---- SkivTest ----

void SkivTest::SetUp() {
    // Each test starts without stored settings, so neither an earlier test nor the user's own use
    // of skiv has an influence. The settings of the account that runs the tests are lost by this.
    ASSERT_TRUE(DeleteSkivKey()) << "could not delete HKCU\\" << kSkivKey;
    m_pTemp = new CTempFolder;
    ASSERT_FALSE(m_pTemp->Path().empty()) << "could not make a scratch folder";
}

void SkivTest::TearDown() {
    // skiv must be gone before its folder can be removed.
    m_skiv.Terminate();
    delete m_pTemp;
    m_pTemp = nullptr;
}

}  // namespace e2e
