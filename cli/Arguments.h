// Numbers and rectangles on skivcrop's command line, for both of its modes (the
// option table reads its values with them).
#pragma once
#include <cstdint>

#include "core/Rect.h"

// The integer at p, which moves past it; false for no digits or a number beyond
// 32 bits.
bool ParseIntArgument(const char*& p, int32_t& nValue);

// The whole text is one integer.
bool ParseWholeIntArgument(const char* p, int32_t& nValue);

// "L,T,R,B" with right and bottom exclusive, R greater than L and B than T.
bool ParseRectArgument(const char* p, CRect& rc);
