// WebP on libwebp: lossy and lossless stills and an animation's first frame on
// its canvas, as 24-bit pictures; alpha is dropped as the host drops PNG's,
// leaving the colour stored under it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/common/SpiFormat.h"

const CSpiFormat& WebpFormat();

bool IsWebpHead(const uint8_t* pHead, size_t nHead);
int ReadWebpInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info);
int DecodeWebp(const uint8_t* pData, size_t nSize, CSpiPicture& picture);
