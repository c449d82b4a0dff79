// GIF on giflib: the first picture of the file (an animation's first frame),
// interlaced or not, with its local colour table or the global one, on a canvas
// of the logical screen filled with the background colour. A transparent index
// shows as the colour its table gives it. 8-bit pictures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/common/SpiFormat.h"

const CSpiFormat& GifFormat();

bool IsGifHead(const uint8_t* pHead, size_t nHead);
int ReadGifInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info);
int DecodeGif(const uint8_t* pData, size_t nSize, CSpiPicture& picture);
