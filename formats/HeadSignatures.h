// How a picture file's first bytes name a built-in format. The loading pipeline
// chooses its reader by them and the header peek reads the size they point at,
// so both see the same file the same way.
#pragma once
#include <cstddef>
#include <cstdint>

// A PNG signature at the start, or behind one of the prefixes the PNG reader
// skips. pHead is the head buffer, zero-filled past the file's end.
bool HasPngSignature(const uint8_t* pHead);

// "BM" at nOffset: 0, or kMacBinaryOffset behind a MacBinary header.
bool HasBmpType(const uint8_t* pHead, size_t nOffset);
