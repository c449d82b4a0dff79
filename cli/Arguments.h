// Numbers and rectangles on skivcrop's command line, for both of its modes.
#pragma once
#include <cstdint>

#include "core/Rect.h"

// The integer at p, which moves past it; false for no digits or a number beyond
// 32 bits.
bool ParseIntArgument(const char*& p, int32_t& nValue);

// The whole text is one integer.
bool ParseWholeIntArgument(const char* p, int32_t& nValue);

// A corner for the margin's colour: the whole text is 0 to 3.
bool ParseCornerArgument(const char* p, int32_t& nCorner);

// A colour tolerance: the whole text is kMinColorTolerance to kMaxColorTolerance.
bool ParseToleranceArgument(const char* p, int32_t& nTolerance);

// "L,T,R,B" with right and bottom exclusive, R greater than L and B than T.
bool ParseRectArgument(const char* p, CRect& rc);
