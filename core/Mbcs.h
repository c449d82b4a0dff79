// Double-byte aware string helpers for names and paths in the ANSI code page
// (Shift-JIS): a lead byte and its trail byte form one character, so a trail byte
// that happens to equal "\" (as in 表 = 0x95 0x5C) or another ASCII sign is never
// taken for that sign. Case folding touches only the letters A to Z.
#pragma once
#include <cstddef>
#include <string>

// Position of the last single-byte character ch in s, or npos. ch must be ASCII.
size_t MbcsReverseFind(const std::string& s, char ch);

// Position of the first single-byte character ch in s at or after nStart, or npos.
// nStart must be on a character boundary.
size_t MbcsFind(const std::string& s, char ch, size_t nStart = 0);

// Lowers A to Z in place; the trail bytes of double-byte characters stay as they are.
void MbcsMakeLower(std::string& s);

// The last character of s is the single-byte character ch (never the trail byte
// of a double-byte one); ch must be ASCII.
bool MbcsEndsWith(const std::string& s, char ch);
// The last character of s is a real "\" (not the trail byte of a double-byte one).
inline bool MbcsEndsWithBackslash(const std::string& s) { return MbcsEndsWith(s, '\\'); }

// Where the name in a path begins: just after its last "\", "/" or ":" (a
// drive's colon), 0 when it has none.
size_t MbcsNameStart(const char* pszPath);

// The part of a path after its last "\" (the whole text if there is none).
std::string MbcsFileNamePart(const std::string& path);
// The part of a path before its last "\" (empty if there is none).
std::string MbcsFolderPart(const std::string& path);

// Byte-by-byte comparison of unsigned bytes after mapping A-Z to a-z, with no other
// folding and no regard for double-byte characters: <0, 0 or >0.
int CompareNoCaseAscii(const char* a, const char* b);
inline int CompareNoCaseAscii(const std::string& a, const std::string& b) {
    return CompareNoCaseAscii(a.c_str(), b.c_str());
}
inline bool EqualNoCaseAscii(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}
