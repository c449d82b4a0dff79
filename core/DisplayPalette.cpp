#include "core/DisplayPalette.h"

#include "core/Dib.h"
#include "core/OctreeQuantizer.h"

bool CDibCore::CreateDisplayPalette(CDisplayPalette& palette) const {
    if (IsEmpty()) return false;
    const uint32_t nBits = BitCount();
    if (nBits <= 8) {
        const uint32_t n = 1u << nBits;
        const DibRgbQuad* pTable = ColorTable();
        for (uint32_t i = 0; i < n; ++i)
            palette.aEntries[i] = CPaletteEntry{pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue, 0};
        palette.nEntries = n;
        return true;
    }
    COctreeQuantizer quantizer(kDisplayPaletteColors, kDisplayPaletteDepth);
    quantizer.AddPicture(*this);
    // The tree may hold a few more leaves than allowed only if memory ran out
    // mid-way; never write past the table.
    DibRgbQuad aTable[256];
    const uint32_t n = quantizer.LeafTotal() <= 256 ? quantizer.LeafTotal() : 0;
    if (n) quantizer.WriteColorTable(aTable);
    for (uint32_t i = 0; i < n; ++i)
        palette.aEntries[i] = CPaletteEntry{aTable[i].rgbRed, aTable[i].rgbGreen, aTable[i].rgbBlue, 0};
    palette.nEntries = n;
    return true;
}
