// The real application, main frame, document and view made in-process, as
// start-up makes them, on the program's own resources (linked into the tests);
// and the picture files and pixel read-backs the tests of that shell share.
//   CInProcessShellTest     fixture: scripted prompts, app, frame, doc, view
//   DrainQueue, TempPath, TestPluginFolder, WriteBmp24, CPixels, TopDown32,
//   ReadBitmap, Inverted
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPlugins.h"
#include "app/BMPSkivApp.h"
#include "app/MainFrame.h"
#include "settings/Settings.h"
#include "document/BMPSkivDoc.h"
#include "res/resource.h"
#include "ui/ScriptedPrompts.h"
#include "ui/Strings.h"
#include "view/BMPSkivView.h"

namespace skivtest {

// Dispatches whatever is queued for this thread (a WM_QUIT left from a closed
// frame is dropped, it would end no loop here).
inline void DrainQueue() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) ::DispatchMessageA(&msg);
}

// The fixture's pieces, each test suite calling them from its own SetUp and
// TearDown in the order it needs.
class CInProcessShellTest : public ::testing::Test {
protected:
    // The test's prompts in place, and an application that outlives its frame so
    // that a test can look at what a closed frame left.
    void StartApp() {
        m_pPromptsScope = std::make_unique<CPromptsScope>(&m_prompts);
        m_pApp = std::make_unique<CBMPSkivApp>();
        m_pApp->m_bQuitOnMainClose = false;
    }
    void StopApp() {
        m_pApp.reset();
        m_pPromptsScope.reset();
    }

    // Settings at their defaults, then changed by tweak.
    void LoadDefaultSettings(const std::function<void(CSettings&)>& tweak = nullptr) {
        CMemorySettingsStore store;
        LoadSettings(*m_pApp, store);
        if (tweak) tweak(*m_pApp);
    }

    // The first document with its frame and view, made by the template with the
    // program's menu and accelerators.
    template <class TView = CBMPSkivView>
    void OpenFirstDocument(bool bMakeVisible) {
        auto pTemplate = MakeSkivDocTemplate<CMainFrame, TView>(*m_pApp, *m_pApp, m_prompts);
        m_pApp->AddDocTemplate(std::move(pTemplate));
        ASSERT_NE(m_pApp->GetDocTemplate()->OpenDocumentFile(nullptr, bMakeVisible), nullptr);
        m_pFrame = m_pApp->GetMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        m_pDoc = m_pApp->GetDocument();
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = dynamic_cast<CBMPSkivView*>(m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
    }

    CScriptedPrompts m_prompts;
    std::unique_ptr<CPromptsScope> m_pPromptsScope;
    std::unique_ptr<CBMPSkivApp> m_pApp;
    CMainFrame* m_pFrame = nullptr;
    CBMPSkivDoc* m_pDoc = nullptr;
    CBMPSkivView* m_pView = nullptr;
};

// ------------------------------------------------------------------ picture files

inline std::string TempPath(const std::string& strName) {
    char sz[MAX_PATH + 1];
    ::GetTempPathA(sizeof(sz), sz);
    std::string s = sz;
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s + strName;
}

// A bottom-up 24-bit BMP of w x h, color(x, y) at each pixel, top row 0.
inline bool WriteBmp24(const std::string& strPath, int w, int h, const std::function<COLORREF(int, int)>& color) {
    const int nStride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> bytes(54 + static_cast<size_t>(nStride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < h; ++y) {
        unsigned char* pRow = &bytes[54 + static_cast<size_t>(h - 1 - y) * nStride];
        for (int x = 0; x < w; ++x) {
            COLORREF c = color(x, y);
            pRow[3 * x] = GetBValue(c);
            pRow[3 * x + 1] = GetGValue(c);
            pRow[3 * x + 2] = GetRValue(c);
        }
    }
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (!f) return false;
    bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && bOk;
}

// ------------------------------------------------------------------ pixels read back

// Pixels read back, top row first.
struct CPixels {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> bgra;
    COLORREF At(int x, int y) const {
        uint32_t v = bgra[static_cast<size_t>(y) * nWidth + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

inline BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    return bi;
}

// A bitmap's pixels (the view's display bitmap).
inline CPixels ReadBitmap(HBITMAP hbm) {
    CPixels px;
    BITMAP bm = {};
    ::GetObjectA(hbm, sizeof(bm), &bm);
    px.nWidth = bm.bmWidth;
    px.nHeight = bm.bmHeight;
    px.bgra.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO bi = TopDown32(bm.bmWidth, bm.bmHeight);
    HDC hdc = ::GetDC(nullptr);
    ::GetDIBits(hdc, hbm, 0, bm.bmHeight, px.bgra.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hdc);
    return px;
}

inline COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

}  // namespace skivtest
