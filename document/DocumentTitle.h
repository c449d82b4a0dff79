// The document's title: "name (width x height, colours)" for an open picture,
// "Untitled" otherwise.
#pragma once
#include <cstdint>
#include <string>

#include "core/Untitled.h"

// "%d色" with 2 to the power of the depth below 24 bits, "%dビットカラー" from 24 up.
std::string ColorDepthText(uint32_t nBitCount);

// The title for the text handed to SetTitle (a path or a name) and the picture:
// "Untitled" stays, an empty picture gives "Untitled", otherwise the text's part
// after its last "\" with the size and colour part.
std::string DocumentTitle(const std::string& strText, bool bPictureEmpty, int32_t nWidth, int32_t nHeight,
                          uint32_t nBitCount);
