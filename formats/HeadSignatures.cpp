/*
 * Matches signature bytes without a length check, so the buffer must cover 8 bytes and nOffset +
 * 1.
 */
#include "formats/HeadSignatures.h"

#include <png.h>

#include "formats/PngGuards.h"

bool HasPngSignature(const uint8_t* pHead) {
    return png_sig_cmp(const_cast<png_bytep>(pHead), 0, 8) == 0 || PngSignatureSkip(pHead) != 0;
}

bool HasBmpType(const uint8_t* pHead, size_t nOffset) { return pHead[nOffset] == 'B' && pHead[nOffset + 1] == 'M'; }
