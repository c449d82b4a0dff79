// The checks of a picture a plug-in handed over, apart from the loader so they
// can be tried on made-up blocks.
#pragma once
#include <cstddef>
#include <cstdint>

// 0 when the information block (nInfoSize bytes) holds a header this program can
// show and both blocks are as large as that header says, with the row stride in
// nStride; otherwise 4 (unsupported format).
int32_t CheckPluginPicture(const void* pInfo, size_t nInfoSize, size_t nBitsSize, int32_t& nStride);
