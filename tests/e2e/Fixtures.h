// Pictures and steps shared by the end-to-end tests of starting, opening and
// showing: BMP and PNG files made in the test, the Open dialog filled in as a
// user would, the settings as the registry holds them, and the point at which
// skiv has gone idle again.
#pragma once

#include "tests/e2e/Driver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The bytes of a bottom-up BMP of nWidth x nHeight at 1, 4, 8 or 24 bits per
// pixel with a grey colour table and a diagonal pattern, rows padded to 4 bytes.
std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, int nBitCount);

// A picture's colour at (x, y) as 0x00RRGGBB, top row 0.
using ColorFn = std::function<uint32_t(int, int)>;

// The bytes of a bottom-up 24-bit BMP of w x h with color(x, y) at each pixel.
std::vector<uint8_t> MakeBmp24(int w, int h, const ColorFn& color);

// The bytes of a binary PPM (P6, maxval 255) of w x h with color(x, y) at each
// pixel: a picture only a plug-in reads.
std::vector<uint8_t> MakePpm(int w, int h, const ColorFn& color);

// The file holds exactly the w x h pixels of the picture color() from (left, top).
testing::AssertionResult HoldsRect(const std::string& strPath, const ColorFn& color, int left, int top, int w, int h);

// Waits until the file reads as a picture.
testing::AssertionResult WaitForFile(const std::string& strPath);

// The whole screen, or only the window hWnd with its frame, as a 24-bit BMP into
// $SKIV_SHOTS/<name>.bmp, when that names a folder; nothing otherwise.
void Screenshot(const char* pszName, HWND hWnd = nullptr);

// Writes a 24-bit PNG of nWidth x nHeight into the folder (through skivcore's
// own reader and writer, from a BMP made as above).
testing::AssertionResult WritePng24(const CTempFolder& folder, const std::string& strName, int nWidth, int nHeight);
// The same as the file strPath, color(x, y) at each pixel.
testing::AssertionResult WritePng24(const std::string& strPath, int nWidth, int nHeight, const ColorFn& color);

// Seconds from one QueryPerformanceCounter reading to a later one.
double Seconds(LARGE_INTEGER a, LARGE_INTEGER b);

// The long form of a path, as the shell gives a command-line name.
std::string LongPath(const std::string& strPath);

// The common file dialog's name field: an edit (edt1) in some versions of the
// dialog, an edit inside a combo box (cmb13) in others; both take WM_SETTEXT.
int FileDialogNameField(const CDialogWindow& dialog);

// Chooses Open from the File menu, types strPath into the file dialog's name
// field and presses its OK button; returns once the dialog is gone. The folder
// goes in first, as a user would go there, unless bWholePath: then the full path
// is typed at once.
testing::AssertionResult OpenByDialog(const CSkiv& skiv, const std::string& strPath, bool bWholePath = false);

// Save As with the name typed into the dialog (the settings chose the type);
// returns once the dialog is gone.
testing::AssertionResult SaveAs(const CSkiv& skiv, const std::string& strPath);

// Chooses 選択範囲の指定, types the corners (l, t) - (r, b) inclusive and presses
// OK; returns once the dialog is gone.
testing::AssertionResult SelectRangeByDialog(const CSkiv& skiv, int l, int t, int r, int b);

// A value of the section as the registry holds it: its kind (REG_DWORD or
// REG_SZ, 0 when missing) with the number or the text.
struct CStoredValue {
    DWORD dwType = 0;
    DWORD dwValue = 0;
    std::string strValue;
};
CStoredValue ReadStoredValue(const char* pszName);

// The status text skiv's idle handler shows once the queue has run empty.
extern const char* const kIdleText;  // "ﾚﾃﾞｨ"

// Rests the cursor on the status bar (outside the view, where the idle handler
// puts its text back), then returns once skiv has gone idle since: its idle
// handler has run to its end, which is what lets the next folder step run.
testing::AssertionResult WaitForIdle(const CSkiv& skiv);

}  // namespace e2e
