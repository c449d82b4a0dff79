// The rows of an image as the PNG writer takes them, and where they come from:
// the picture's own rows for a save, or rows arriving from a reader for the
// streaming crop.
#pragma once
#include <cstddef>
#include <cstdint>

#include <png.h>

// The image the rows make.
struct PngImageRows {
    uint32_t nWidth;
    uint32_t nHeight;
    int nBitDepth;   // of the PNG: 1, 4 or 8
    int nColorType;  // PNG_COLOR_TYPE_PALETTE, or PNG_COLOR_TYPE_RGB at depth 8
    bool bBgr;       // RGB rows held blue, green, red, swapped as png_set_bgr swaps them
};

// The bytes of one row, and the distance between the bytes a filter compares
// (1 below 8 bits per pixel).
size_t PngRowBytes(const PngImageRows& rows);
size_t PngPixelBytes(const PngImageRows& rows);

// Where the rows come from. Several threads may ask at once.
class IPngRowSource {
public:
    virtual ~IPngRowSource() = default;
    // Waits until rows [0, nEnd) have arrived; false when they never will (the
    // reader met damaged data). Rows in memory are there at once.
    virtual bool WaitForRows(uint32_t nEnd) {
        (void)nEnd;
        return true;
    }
    // Row k (top first, PngRowBytes bytes, bits past the last pixel of any
    // value), once WaitForRows said it is there.
    virtual const uint8_t* Row(uint32_t k) = 0;
    // No row below nRow will be asked for again.
    virtual void ReleaseRowsBelow(uint32_t nRow) { (void)nRow; }
    // Every band has been handed out, the last ones may still be deflating: a
    // source with other work for the writer's calling thread (the rest of a file
    // to read) does it here. Not called once the writer has failed.
    virtual void AllBandsTaken() {}
};
