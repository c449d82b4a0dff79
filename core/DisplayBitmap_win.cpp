#include "core/DisplayBitmap_win.h"

#include <cstring>
#include <vector>

#include "core/DisplayPalette.h"

void CreateDisplayPalette(const CDibCore& dib, CPalette& palette) {
    if (dib.IsEmpty()) return;
    palette.DeleteObject();
    // The quantizer walks every pixel of a 24-bit picture: tell the user it works.
    const bool bSlow = dib.BitCount() > 8;
    HCURSOR hOldCursor = bSlow ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
    CDisplayPalette entries;
    if (dib.CreateDisplayPalette(entries) && entries.nEntries > 0) {
        std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + entries.nEntries * sizeof(PALETTEENTRY));
        auto* pLog = reinterpret_cast<LOGPALETTE*>(buffer.data());
        pLog->palVersion = 0x300;
        pLog->palNumEntries = static_cast<WORD>(entries.nEntries);
        static_assert(sizeof(PALETTEENTRY) == sizeof(CPaletteEntry), "same entry layout");
        std::memcpy(pLog->palPalEntry, entries.aEntries, entries.nEntries * sizeof(PALETTEENTRY));
        palette.Attach(::CreatePalette(pLog));
    }
    if (bSlow) ::SetCursor(hOldCursor);
}

HBITMAP CreateDisplayBitmap(const CDibCore& dib, HDC hdc) {
    if (dib.IsEmpty() || !dib.m_pBits) return nullptr;
    // The platform reads as many colour-table entries as the header claims: hand it
    // a copy of the header that claims exactly the table the picture holds.
    const uint32_t nBits = dib.BitCount();
    const uint32_t nColors = nBits <= 8 ? (1u << nBits) : 0;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + nColors * sizeof(RGBQUAD) + sizeof(RGBQUAD));
    auto* pInfo = reinterpret_cast<BITMAPINFO*>(info.data());
    static_assert(sizeof(DibInfoHeader) == sizeof(BITMAPINFOHEADER), "same header layout");
    std::memcpy(&pInfo->bmiHeader, dib.Header(), sizeof(BITMAPINFOHEADER));
    pInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    pInfo->bmiHeader.biCompression = BI_RGB;
    pInfo->bmiHeader.biSizeImage = 0;
    pInfo->bmiHeader.biClrUsed = 0;
    pInfo->bmiHeader.biClrImportant = 0;
    if (nColors) std::memcpy(pInfo->bmiColors, dib.ColorTable(), nColors * sizeof(RGBQUAD));
    return ::CreateDIBitmap(hdc, &pInfo->bmiHeader, CBM_INIT, dib.m_pBits, pInfo, DIB_RGB_COLORS);
}
