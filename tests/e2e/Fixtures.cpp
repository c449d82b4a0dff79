// Pictures and steps shared by the end-to-end tests; see Fixtures.h.
#include "tests/e2e/Fixtures.h"

#include "formats/Dib.h"
#include "res/resource.h"

#include <dlgs.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

// A namespace-scope const has internal linkage unless declared extern first; the declaration in
// Fixtures.h is what lets the tests link to this one.
const char* const kIdleText = "ﾚﾃﾞｨ";

namespace {

// Stores the low 16 bits little-endian, as BMP headers need: 0x1234 becomes 34 12. Higher bits are
// dropped and nothing is resized, so the caller must have sized out to at least nAt + 2 bytes.
void Put16(std::vector<uint8_t>& out, size_t nAt, uint32_t n) {
    out[nAt] = static_cast<uint8_t>(n);
    out[nAt + 1] = static_cast<uint8_t>(n >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t nAt, uint32_t n) {
    Put16(out, nAt, n & 0xFFFF);
    Put16(out, nAt + 2, n >> 16);
}

}  // namespace

// Fills a zeroed buffer, so header fields not set here stay 0, among them the compression (0 is
// uncompressed). The positive height marks the rows as bottom-up.
std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, int nBitCount) {
    // Palette sizes come out as 2, 16 and 256 for 1, 4 and 8 bits; 24-bit pixels carry their
    // colour themselves and get no table.
    const uint32_t nColors = nBitCount < 24 ? 1u << nBitCount : 0;
    // Rounds the row's bits up to whole 32-bit words: 41 pixels at 8 bits are 328 bits, so 11
    // words or 44 bytes.
    const size_t nStride = ((static_cast<size_t>(nWidth) * nBitCount + 31) / 32) * 4;
    const size_t nOffBits = 14 + 40 + 4 * static_cast<size_t>(nColors);
    std::vector<uint8_t> out(nOffBits + nStride * nHeight, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(nOffBits));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(nWidth));
    Put32(out, 22, static_cast<uint32_t>(nHeight));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint32_t>(nBitCount));
    Put32(out, 34, static_cast<uint32_t>(nStride * nHeight));
    Put32(out, 46, nColors);
    for (uint32_t i = 0; i < nColors; ++i) {
        // Spreads the greys evenly from 0 to 255; with 16 entries each step is 17. The fourth byte
        // of an entry is reserved and stays 0.
        uint8_t v = static_cast<uint8_t>(nColors > 1 ? i * 255 / (nColors - 1) : 0);
        out[54 + 4 * i] = out[54 + 4 * i + 1] = out[54 + 4 * i + 2] = v;
    }
    // Here y counts rows as stored, so y = 0 is the bottom row of the picture shown. MakeBmp24
    // flips its rows instead.
    for (int y = 0; y < nHeight; ++y) {
        uint8_t* pRow = out.data() + nOffBits + nStride * y;
        for (int x = 0; x < nWidth; ++x) {
            uint32_t v = static_cast<uint32_t>(x + y);
            switch (nBitCount) {
            case 1:
                // Diagonal bands four pixels wide. The leftmost pixel is the highest bit: x = 10
                // sets 0x20 in byte 1. The OR relies on the buffer starting at zero.
                if ((v / 4) & 1) pRow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
            // The left pixel of each pair takes the high nibble, so x = 5, y = 12 puts 17 & 15 = 1
            // into the low nibble of byte 2.
            case 4: pRow[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: pRow[x] = static_cast<uint8_t>(v); break;
            default:
                // Bytes go in the order blue, green, red, and each wraps at 256.
                pRow[3 * x] = static_cast<uint8_t>(x * 3);
                pRow[3 * x + 1] = static_cast<uint8_t>(y * 5);
                pRow[3 * x + 2] = static_cast<uint8_t>(v);
                break;
            }
        }
    }
    return out;
}

std::vector<uint8_t> MakeBmp24(int w, int h, const ColorFn& color) {
    // Pads to a multiple of 4: 41 pixels take 123 bytes and the row 124.
    const size_t nStride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    std::vector<uint8_t> b(54 + nStride * h, 0);
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    Put32(b, 22, static_cast<uint32_t>(h));
    // Planes and bit count are 16-bit fields; both values fit the low byte and the high byte is
    // already 0. The image size field may stay 0 in an uncompressed BMP.
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        // color() counts from the top but the file starts with the bottom row, so with h = 150 row
        // 0 is stored as row 149.
        uint8_t* pRow = &b[54 + static_cast<size_t>(h - 1 - y) * nStride];
        for (int x = 0; x < w; ++x) {
            const uint32_t c = color(x, y);
            pRow[3 * x] = static_cast<uint8_t>(c);
            pRow[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            pRow[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return b;
}

std::vector<uint8_t> MakePpm(int w, int h, const ColorFn& color) {
    char szHead[64];
    // wsprintfA returns the length without the terminating null, which keeps that null out of the
    // pixel data.
    const int nHead = wsprintfA(szHead, "P6\n%d %d\n255\n", w, h);
    std::vector<uint8_t> b(szHead, szHead + nHead);
    b.reserve(b.size() + static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = color(x, y);
            // Unlike a BMP, a PPM holds red first, the top row first, and no row padding.
            b.push_back(static_cast<uint8_t>(c >> 16));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c));
        }
    return b;
}

testing::AssertionResult HoldsRect(const std::string& strPath, const ColorFn& color, int left, int top, int w, int h) {
    CDib dib;
    const int32_t nCode = dib.Load(strPath.c_str());
    if (nCode != 0) return testing::AssertionFailure() << strPath << " reads with code " << nCode;
    // The size must match before pixels are compared; otherwise a larger file with the right
    // top-left part would pass.
    if (dib.Width() != w || dib.Height() != h)
        return testing::AssertionFailure()
               << strPath << " is " << dib.Width() << " x " << dib.Height() << ", not " << w << " x " << h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DibRgbQuad q = dib.GetPixelQuad(x, y);
            const uint32_t got = (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
            // The file's (0, 0) is the picture's (left, top): a crop from (21, 30) must start with
            // color(21, 30). The top byte of got is always 0, so color() must leave its own at 0
            // too.
            if (got != color(left + x, top + y))
                return testing::AssertionFailure() << strPath << " differs at " << x << "," << y;
        }
    return testing::AssertionSuccess();
}

// A half-written file fails to load and is tried again with a fresh CDib. A readable file already
// under that name satisfies the wait at once, so use a new name.
testing::AssertionResult WaitForFile(const std::string& strPath) {
    if (WaitUntil([&] {
            CDib dib;
            return dib.Load(strPath.c_str()) == 0;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << strPath << " was not written";
}

// Works on a best-effort basis: each failure just returns, so a missing picture does not fail a
// test.
void Screenshot(const char* pszName, HWND hWnd) {
    const char* pszDir = std::getenv("SKIV_SHOTS");
    if (!pszDir || !*pszDir) return;
    CCapture cap;
    // The whole desktop is captured, so that window rectangles, which are in screen coordinates,
    // index the capture directly.
    if (!CaptureWindow(GetDesktopWindow(), &cap)) return;
    RECT rc = {0, 0, cap.m_nWidth, cap.m_nHeight};
    if (hWnd) {
        RECT rcWindow;
        // Clips a window that reaches past the screen edge to its visible part, keeping cap.At
        // within the capture; one wholly outside gives no file.
        if (!GetWindowRect(hWnd, &rcWindow) || !IntersectRect(&rc, &rc, &rcWindow)) return;
    }
    std::vector<uint8_t> bytes = MakeBmp24(rc.right - rc.left, rc.bottom - rc.top,
                                           [&](int x, int y) { return cap.At(rc.left + x, rc.top + y) & 0xFFFFFF; });
    std::string strPath = std::string(pszDir) + "\\" + pszName + ".bmp";
    if (FILE* f = std::fopen(strPath.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

namespace {

// The PNG strPath of the w x h BMP bmp, through skivcore's own reader and writer.
testing::AssertionResult WritePngOfBmp(const std::string& strPath, int nWidth, int nHeight,
                                       const std::vector<uint8_t>& bmp) {
    const std::string strBmp = strPath + ".source.bmp";
    if (!WriteFileBytes(strBmp, bmp)) return testing::AssertionFailure() << "could not write " << strBmp;
    CDib dib;
    int32_t nCode = dib.Load(strBmp.c_str());
    // Deleted before the code is checked, so a failed read leaves nothing behind either. A
    // leftover .bmp would also be one more picture for tests that step through the folder.
    DeleteFileA(strBmp.c_str());
    if (nCode != 0) return testing::AssertionFailure() << "reading the made BMP gave code " << nCode;
    nCode = dib.SavePng(strPath.c_str(), 0, 0, nWidth, nHeight);
    if (nCode != 0) return testing::AssertionFailure() << "writing " << strPath << " gave code " << nCode;
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult WritePng24(const CTempFolder& folder, const std::string& strName, int nWidth, int nHeight) {
    return WritePngOfBmp(folder.File(strName), nWidth, nHeight, MakeBmp(nWidth, nHeight, 24));
}

testing::AssertionResult WritePng24(const std::string& strPath, int nWidth, int nHeight, const ColorFn& color) {
    return WritePngOfBmp(strPath, nWidth, nHeight, MakeBmp24(nWidth, nHeight, color));
}

// The result is negative when b was read before a.
double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

std::string LongPath(const std::string& strPath) {
    char sz[MAX_PATH + 1];
    DWORD n = GetLongPathNameA(strPath.c_str(), sz, sizeof(sz));
    // On success n is the length without the null; 0 means failure, such as a path that does not
    // exist, and a value beyond the buffer is the size needed. In both of those cases the path
    // comes back unchanged.
    return n > 0 && n < sizeof(sz) ? std::string(sz, n) : strPath;
}

// Falls back to cmb13 without checking that it exists, so callers test the result with HasItem.
int FileDialogNameField(const CDialogWindow& dialog) {
    return dialog.HasItem(edt1) && IsWindowVisible(GetDlgItem(dialog.Handle(), edt1)) ? edt1 : cmb13;
}

testing::AssertionResult SaveAs(const CSkiv& skiv, const std::string& strPath) {
    if (!skiv.Command(ID_FILE_SAVE_AS)) return testing::AssertionFailure() << "could not post Save As";
    CDialogWindow dialog;
    testing::AssertionResult r = skiv.WaitForDialog(&dialog);
    if (!r) return r;
    // cmb13 is tried only when setting edt1 fails.
    if (!dialog.SetItemText(edt1, strPath) && !dialog.SetItemText(cmb13, strPath))
        return testing::AssertionFailure() << "the Save As dialog has no name field";
    if (!dialog.Press(IDOK)) return testing::AssertionFailure() << "the Save As dialog has no OK button";
    // The dialog closing does not prove that the file is complete; callers follow up with
    // WaitForFile.
    return dialog.WaitForClose();
}

testing::AssertionResult SelectRangeByDialog(const CSkiv& skiv, int l, int t, int r, int b) {
    if (!skiv.Command(ID_EDIT_SELECT_RANGE)) return testing::AssertionFailure() << "could not post the range command";
    CDialogWindow range;
    testing::AssertionResult res = skiv.WaitForDialog(&range, "選択範囲の指定");
    if (!res) return res;
    const std::pair<int, int> corners[] = {
        {IDC_RANGE_LEFT, l}, {IDC_RANGE_TOP, t}, {IDC_RANGE_RIGHT, r}, {IDC_RANGE_BOTTOM, b}};
    // The corners are inclusive: (21, 30) - (83, 71) selects 63 x 42 pixels. A failure here
    // returns with the dialog still open.
    for (const auto& corner : corners)
        if (!range.SetItemText(corner.first, std::to_string(corner.second)))
            return testing::AssertionFailure() << "the range dialog has no field " << corner.first;
    if (!range.Press(IDOK)) return testing::AssertionFailure() << "the range dialog has no OK button";
    return range.WaitForClose();
}

testing::AssertionResult OpenByDialog(const CSkiv& skiv, const std::string& strPath, bool bWholePath) {
    if (!skiv.Command(ID_FILE_OPEN)) return testing::AssertionFailure() << "could not post the Open command";
    CDialogWindow dialog;
    testing::AssertionResult r = skiv.WaitForDialog(&dialog);
    if (!r) return r;
    const int nField = FileDialogNameField(dialog);
    if (!dialog.HasItem(nField))
        return testing::AssertionFailure() << "the file dialog \"" << dialog.Caption() << "\" has no name field";
    // First into the file's folder, as a user would go there, then the name:
    // the dialog leaves the process in the folder it shows.
    size_t nSlash = bWholePath ? std::string::npos : strPath.find_last_of('\\');
    if (nSlash != std::string::npos) {
        // Keeps the trailing backslash: "C:\pics\a.bmp" gives the folder "C:\pics\".
        const std::string strFolder = strPath.substr(0, nSlash + 1);
        if (!dialog.SetItemText(nField, strFolder) || !dialog.Press(IDOK))
            return testing::AssertionFailure() << "could not enter the folder " << strFolder;
        // OK on a folder leaves the dialog open, and the name field losing the typed folder is the
        // sign that it has moved there. Typing the file name earlier could race with that change.
        if (!WaitUntil([&] { return dialog.ItemText(nField) != strFolder; }))
            return testing::AssertionFailure() << "the file dialog did not go to " << strFolder;
    }
    // Without a folder step nSlash is npos, and npos + 1 wraps to 0, so the whole of strPath is
    // typed.
    if (!dialog.SetItemText(nField, strPath.substr(nSlash + 1)))
        return testing::AssertionFailure() << "could not type the name into the file dialog";
    if (!dialog.Press(IDOK)) return testing::AssertionFailure() << "the file dialog has no enabled OK button";
    return dialog.WaitForClose();
}

// A missing key or value, or a failed read, returns the defaults with dwType 0. Other registry
// types report their kind but leave number and text empty.
CStoredValue ReadStoredValue(const char* pszName) {
    CStoredValue value;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ronvek\\skiv\\Settings", 0, KEY_QUERY_VALUE, &hKey) !=
        ERROR_SUCCESS)
        return value;
    DWORD dwType = 0, cb = 0;
    // The first query only asks for the size, which the second then passes as its buffer length.
    if (RegQueryValueExA(hKey, pszName, nullptr, &dwType, nullptr, &cb) == ERROR_SUCCESS) {
        // The spare byte keeps the buffer non-empty even for a value of zero length.
        std::vector<BYTE> data(cb + 1, 0);
        if (RegQueryValueExA(hKey, pszName, nullptr, &dwType, data.data(), &cb) == ERROR_SUCCESS) {
            value.dwType = dwType;
            // A REG_SZ need not end in a null, so the text stops at the first null or after cb
            // bytes, whichever comes first.
            if (dwType == REG_DWORD && cb == sizeof(DWORD))
                memcpy(&value.dwValue, data.data(), sizeof(DWORD));
            else if (dwType == REG_SZ)
                value.strValue.assign(reinterpret_cast<const char*>(data.data()),
                                      strnlen(reinterpret_cast<const char*>(data.data()), cb));
        }
    }
    RegCloseKey(hKey);
    return value;
}

testing::AssertionResult WaitForIdle(const CSkiv& skiv) {
    // Idle first, so that the window has its final place and size (a step
    // fits it to the picture) before the pointer goes to the status bar.
    testing::AssertionResult r = skiv.WaitForIdle();
    if (!r) return r;
    HWND hBar = skiv.StatusBar();
    if (!hBar) return testing::AssertionFailure() << "skiv has no status bar";
    if (!(r = skiv.MouseMove(POINT{4, 4}, hBar))) return r;
    // The pointer move is itself input for skiv to handle, so a second wait is needed before its
    // idle handler has run with the cursor on the bar.
    return skiv.WaitForIdle();
}

}  // namespace e2e
