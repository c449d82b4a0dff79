// The display palette of a picture for palette displays (256 colours or fewer):
// the entries of a logical palette, red, green, blue, flags, as the platform's
// PALETTEENTRY lays them out. The Win32 glue makes the palette object from them.
#pragma once
#include <cstdint>

struct CPaletteEntry {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};
static_assert(sizeof(CPaletteEntry) == 4, "palette entry is 4 bytes");

// Leaf limit and depth of the quantizer for 24-bit pictures: 236 colours leave
// the display's 20 static colours alone.
constexpr uint32_t kDisplayPaletteColors = 236;
constexpr uint32_t kDisplayPaletteDepth = 8;

struct CDisplayPalette {
    uint32_t nEntries = 0;  // 0: no palette can be made (a picture without pixels)
    CPaletteEntry aEntries[256] = {};
};
