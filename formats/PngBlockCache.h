// Blocks for image data inflated at once, kept after use for the next picture:
// a large block comes from the system fresh, zeroed page by page on first
// touch, which costs a batch of screenshots more than some of the work on them
// (a sixth of the run under Wine). A few blocks of moderate size are kept; the
// rest go back at once.
#pragma once
#include <cstddef>

// A block of at least n bytes: a kept one when one is large enough, else a new
// one; its size in nCapacity. Null when none can be had.
void* TakePngBlock(size_t n, size_t& nCapacity);
// Gives a block back, to be kept or freed.
void GivePngBlock(void* p, size_t nCapacity);
