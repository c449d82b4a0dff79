/*
 * Turns a path and the picture's size and depth into one title string.
 */
#include "document/DocumentTitle.h"

#include "core/Mbcs.h"

std::string ColorDepthText(uint32_t nBitCount) {
    // Depth 8 gives 1 << 8, so "256色"; depth 24 takes the other branch and gives "24ビットカラー".
    if (nBitCount < 24) return std::to_string(1u << nBitCount) + "色";
    return std::to_string(nBitCount) + "ビットカラー";
}

std::string DocumentTitle(const std::string& strText, bool bPictureEmpty, int32_t nWidth, int32_t nHeight,
                          uint32_t nBitCount) {
    if (strText == kUntitled || bPictureEmpty) return kUntitled;
    return MbcsFileNamePart(strText) + " (" + std::to_string(nWidth) + " x " + std::to_string(nHeight) + ", " +
           ColorDepthText(nBitCount) + ")";
}
