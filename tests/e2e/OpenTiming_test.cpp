// How long a large picture takes from the command that opens it to the painted
// window: a 4000 x 3000 24-bit BMP opened by the next/previous-file commands, by
// a drop on the window and from the command line. Prints the figures of several
// runs with their median; asserts nothing about the time itself.
#include "tests/e2e/Fixtures.h"

#include "res/resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 7;
constexpr DWORD kLongWaitMs = 20000;

const char* const kNames[2] = {"a.bmp", "b.bmp"};
// The top-left corner of each file, so the window tells which one it shows.
const COLORREF kCornerColours[2] = {RGB(0, 0, 255), RGB(255, 0, 0)};

std::string CaptionOf(int n) { return std::string(kNames[n]) + " (4000 x 3000, 24ビットカラー) - skiv"; }

std::vector<uint8_t> MakeMarkedBmp(COLORREF corner) {
    std::vector<uint8_t> bytes = MakeBmp(kWidth, kHeight, 24);
    const size_t nStride = (static_cast<size_t>(kWidth) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < 16; ++y) {
        // The top rows are stored last.
        uint8_t* pRow = bytes.data() + 54 + nStride * static_cast<size_t>(kHeight - 1 - y);
        for (int x = 0; x < 16; ++x) {
            pRow[3 * x] = GetBValue(corner);
            pRow[3 * x + 1] = GetGValue(corner);
            pRow[3 * x + 2] = GetRValue(corner);
        }
    }
    return bytes;
}

double NowMs() {
    static LARGE_INTEGER s_freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(s_freq.QuadPart);
}

// The colour of the view's client pixel (4, 4), read from the screen: another
// process's window DC gives no pixels.
COLORREF CornerPixel(HWND hView) {
    POINT pt = {4, 4};
    ClientToScreen(hView, &pt);
    HDC hdc = GetDC(nullptr);
    COLORREF c = GetPixel(hdc, pt.x, pt.y);
    ReleaseDC(nullptr, hdc);
    return c;
}

// The window shows file n: its caption, nothing left to paint in the view, and
// the file's corner colour on the screen.
bool Shows(const CSkiv& skiv, int n) {
    if (skiv.Caption() != CaptionOf(n)) return false;
    HWND hView = skiv.View();
    if (!hView || GetUpdateRect(hView, nullptr, FALSE)) return false;
    return CornerPixel(hView) == kCornerColours[n];
}

// Polls closely (the figures are in milliseconds) until file n is shown.
testing::AssertionResult WaitShown(const CSkiv& skiv, int n, double* pdMs, double dStart) {
    for (;;) {
        if (Shows(skiv, n)) {
            *pdMs = NowMs() - dStart;
            return testing::AssertionSuccess();
        }
        if (NowMs() - dStart > kLongWaitMs) {
            HWND hView = skiv.View();
            COLORREF c = hView ? CornerPixel(hView) : CLR_INVALID;
            char sz[16];
            std::snprintf(sz, sizeof(sz), "%06lX", static_cast<unsigned long>(c));
            return testing::AssertionFailure()
                   << kNames[n] << " not shown after " << kLongWaitMs << " ms: caption \"" << skiv.Caption()
                   << "\", unpainted " << (hView && GetUpdateRect(hView, nullptr, FALSE)) << ", corner " << sz;
        }
        Sleep(1);
    }
}

void Report(const char* pszWhat, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::string strAll;
    for (double d : times) {
        char sz[32];
        std::snprintf(sz, sizeof(sz), " %.0f", d);
        strAll += sz;
    }
    std::printf("[ timing ] %s, 4000 x 3000 24-bit: median %.0f ms, min %.0f, max %.0f (runs:%s)\n", pszWhat,
                times[times.size() / 2], times.front(), times.back(), strAll.c_str());
    std::fflush(stdout);
}

// skiv's visible main window showing a.bmp.
struct CFindFrame {
    DWORD dwProcessId;
    HWND hFound;
};

BOOL CALLBACK FindFrameProc(HWND hWnd, LPARAM lParam) {
    auto* pFind = reinterpret_cast<CFindFrame*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid != pFind->dwProcessId || !IsWindowVisible(hWnd)) return TRUE;
    char sz[256] = "";
    GetWindowTextA(hWnd, sz, sizeof(sz));
    if (CaptionOf(0) != sz) return TRUE;
    pFind->hFound = hWnd;
    return FALSE;
}

class OpenTimingTest : public SkivTest {
protected:
    // In a folder of their own: the folder of a file opened from the command line
    // becomes the working folder that the step commands list.
    void WriteFiles() {
        ASSERT_TRUE(CreateDirectoryA(Temp().File("big").c_str(), nullptr));
        for (int n = 0; n < 2; ++n)
            ASSERT_TRUE(Temp().Write(std::string("big\\") + kNames[n], MakeMarkedBmp(kCornerColours[n])));
    }
    static std::string Arg(int n) { return std::string("big\\") + kNames[n]; }
};

}  // namespace

TEST_F(OpenTimingTest, NextAndPreviousFileCommands) {
    WriteFiles();
    ASSERT_TRUE(m_skiv.Start(Arg(0), Temp().Path()));
    double dMs = 0;
    ASSERT_TRUE(WaitShown(m_skiv, 0, &dMs, NowMs()));
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const int n = (i % 2 == 0) ? 1 : 0;
        // A step command that arrives before skiv has gone idle is dropped by design.
        ASSERT_TRUE(WaitForIdle(m_skiv));
        const double dStart = NowMs();
        ASSERT_TRUE(m_skiv.Command(n == 1 ? ID_FILE_NEXT : ID_FILE_PREV));
        ASSERT_TRUE(WaitShown(m_skiv, n, &dMs, dStart));
        times.push_back(dMs);
    }
    Report("next/previous file command to painted window", times);
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(OpenTimingTest, DroppedFile) {
    WriteFiles();
    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const int n = i % 2;
        const double dStart = NowMs();
        ASSERT_TRUE(m_skiv.DropFiles({Temp().File(Arg(n))}));
        double dMs = 0;
        ASSERT_TRUE(WaitShown(m_skiv, n, &dMs, dStart));
        times.push_back(dMs);
    }
    Report("drop to painted window", times);
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(OpenTimingTest, CommandLineStart) {
    ASSERT_TRUE(Temp().Write(kNames[0], MakeMarkedBmp(kCornerColours[0])));
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const double dStart = NowMs();
        ASSERT_TRUE(m_skiv.Launch(kNames[0], Temp().Path()));
        // The frame is found by the driver's own start routine only with Start;
        // here the window is polled for directly.
        double dMs = 0;
        testing::AssertionResult shown = testing::AssertionFailure();
        std::string strLast = "no frame";
        for (;;) {
            CFindFrame find = {m_skiv.ProcessId(), nullptr};
            EnumWindows(FindFrameProc, reinterpret_cast<LPARAM>(&find));
            HWND hFrame = find.hFound;
            if (hFrame) {
                HWND hView = nullptr;
                // The view: the frame's largest child.
                LONG nBest = 0;
                for (HWND h = GetWindow(hFrame, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
                    RECT rc;
                    GetWindowRect(h, &rc);
                    LONG n = (rc.right - rc.left) * (rc.bottom - rc.top);
                    if (n > nBest) {
                        nBest = n;
                        hView = h;
                    }
                }
                {
                    char sz[16];
                    std::snprintf(sz, sizeof(sz), "%06lX", static_cast<unsigned long>(hView ? CornerPixel(hView) : 0));
                    strLast = std::string("view ") + (hView ? "found" : "missing") + ", corner " + sz;
                }
                if (hView && !GetUpdateRect(hView, nullptr, FALSE)) {
                    if (CornerPixel(hView) == kCornerColours[0]) {
                        dMs = NowMs() - dStart;
                        shown = testing::AssertionSuccess();
                        PostMessageA(hFrame, WM_CLOSE, 0, 0);
                        break;
                    }
                }
            }
            if (NowMs() - dStart > kLongWaitMs) break;
            Sleep(1);
        }
        ASSERT_TRUE(shown) << "a.bmp not shown after a start from the command line: " << strLast;
        DWORD dwExit = 0;
        ASSERT_TRUE(m_skiv.WaitForExit(&dwExit, kLongWaitMs));
        times.push_back(dMs);
    }
    Report("start with the name on the command line to painted window", times);
}

}  // namespace e2e
