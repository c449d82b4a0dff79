/*
 * Walks text from its front one character at a time, because only the bytes before it tell whether
 * a byte is a trail byte; even the search for a last match runs forwards. The file name, folder
 * and ending helpers rest on that search, while CompareNoCaseAscii goes byte by byte and looks at
 * no lead bytes.
 */
#include "core/Mbcs.h"

#include <cstdint>

#include "core/Platform.h"

namespace {

// Length of the character starting at i: 2 for a lead byte with its trail, else 1.
// A lead byte at the very end (a cut name) counts as one byte of its own.
inline size_t CharLength(const std::string& s, size_t i) {
    return (PlatformIsLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

size_t MbcsReverseFind(const std::string& s, char ch) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < s.size(); i += CharLength(s, i))
        if (s[i] == ch) found = i;
    return found;
}

size_t MbcsFind(const std::string& s, char ch, size_t nStart) {
    for (size_t i = nStart; i < s.size(); i += CharLength(s, i))
        if (s[i] == ch) return i;
    return std::string::npos;
}

size_t MbcsNameStart(const char* pszPath) {
    size_t nStart = 0;
    for (size_t i = 0; pszPath[i] != '\0'; ++i) {
        const uint8_t ch = static_cast<uint8_t>(pszPath[i]);
        // The test for a following zero keeps a lead byte cut off at the end from carrying i past
        // the terminator.
        if (PlatformIsLeadByte(ch) && pszPath[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':') nStart = i + 1;
    }
    return nStart;
}

void MbcsMakeLower(std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = CharLength(s, i);
        if (n == 1) s[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(s[i])));
        i += n;
    }
}

// Without the empty test an empty s would pass: size() - 1 wraps round to npos, which is what the
// failed search returns.
bool MbcsEndsWith(const std::string& s, char ch) { return !s.empty() && MbcsReverseFind(s, ch) == s.size() - 1; }

std::string MbcsFileNamePart(const std::string& path) {
    const size_t pos = MbcsReverseFind(path, '\\');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string MbcsFolderPart(const std::string& path) {
    const size_t pos = MbcsReverseFind(path, '\\');
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

int CompareNoCaseAscii(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        // Once d is 0, a zero in p means a zero in q too, so neither string is read past its end.
        const int d = FoldAscii(*p) - FoldAscii(*q);
        if (d != 0 || *p == 0) return d;
    }
}
