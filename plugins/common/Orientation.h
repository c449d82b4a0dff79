// Placing the rows of a stored picture into the picture as it is meant to be
// seen, for the eight orientations of the EXIF and TIFF tag: 1 as stored, 2
// mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5
// mirrored along the main diagonal, 6 turned a quarter clockwise, 7 mirrored
// along the other diagonal, 8 turned a quarter anticlockwise.
#pragma once
#include <cstddef>
#include <cstdint>

class CSpiPicture;

// 1 for a value outside 1 to 8.
int ValidOrientation(int nOrientation);

// Whether the picture shown is the stored one's height wide (5 to 8).
bool OrientationSwapsSides(int nOrientation);

// Places stored rows of nWidth x nHeight into a picture made of the shown size.
class COrientedRows {
public:
    COrientedRows(CSpiPicture& picture, int nOrientation, int32_t nWidth, int32_t nHeight, int nBytesPerPixel);
    // Row y of the stored picture, nWidth pixels of nBytesPerPixel bytes.
    void Place(int32_t y, const uint8_t* pRow);
    // Where stored row y goes, when it goes whole into one row of the picture
    // as it stands (orientations 1 and 4); null otherwise.
    uint8_t* DirectRow(int32_t y);

private:
    CSpiPicture& m_picture;
    int m_nOrientation;
    int32_t m_nWidth, m_nHeight;
    int m_nBytes;
};
