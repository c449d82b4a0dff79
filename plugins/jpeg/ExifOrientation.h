// The orientation an EXIF block records for the picture, read with every offset
// checked against the block's bounds.
#pragma once
#include <cstddef>
#include <cstdint>

// The value of tag 0x0112 in the first IFD of an APP1 segment's data (which
// begins "Exif\0\0"), 1 to 8; 1 when the segment is no EXIF block, has no such
// tag, or the value is out of range.
int ExifOrientation(const uint8_t* pSegment, size_t nSize);
