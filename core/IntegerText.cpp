/*
 * Reads decimal integers from text with one scanner, ScanInteger, whose result two callers judge
 * differently. ParseWholeInteger refuses overflow and anything but blanks after the digits;
 * LeadingInteger takes the clamped value and ignores the rest.
 */
#include "core/IntegerText.h"

const char kEnterIntegerMessage[] = "整数を入力してください。";

namespace {

bool IsBlank(char ch, bool bAnyWhiteSpace) {
    if (ch == ' ' || ch == '\t') return true;
    return bAnyWhiteSpace && (ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r');
}

}  // namespace

CIntegerScan ScanInteger(const char* psz, bool bAnyWhiteSpace) {
    CIntegerScan scan;
    scan.pEnd = psz;
    if (psz == nullptr) return scan;
    const char* p = psz;
    while (IsBlank(*p, bAnyWhiteSpace)) ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    // Held just past the largest magnitude a 32-bit number can have, so that
    // any count of digits fits the 64-bit sum.
    constexpr int64_t kBeyond = static_cast<int64_t>(INT32_MAX) + 2;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        scan.bDigits = true;
        // kBeyond is 2147483649, one past the magnitude of INT32_MIN, so -2147483648 still fits
        // and -2147483649 overflows. Later digits are read but no longer added.
        if (v < kBeyond) v = v * 10 + (*p - '0');
        if (v > kBeyond) v = kBeyond;
    }
    // A lone sign or blanks leave pEnd at the start of the text.
    if (!scan.bDigits) return scan;
    scan.pEnd = p;
    if (bNegative) v = -v;
    if (v > INT32_MAX) {
        scan.bOverflow = true;
        scan.nValue = INT32_MAX;
    } else if (v < INT32_MIN) {
        scan.bOverflow = true;
        scan.nValue = INT32_MIN;
    } else {
        scan.nValue = static_cast<int32_t>(v);
    }
    return scan;
}

bool ParseWholeInteger(const char* psz, int32_t& nValue) {
    const CIntegerScan scan = ScanInteger(psz, false);
    // A null text also ends here, before pEnd is read.
    if (!scan.bDigits || scan.bOverflow) return false;
    const char* p = scan.pEnd;
    while (IsBlank(*p, false)) ++p;
    if (*p != '\0') return false;
    nValue = scan.nValue;
    return true;
}

int32_t LeadingInteger(const char* psz) { return ScanInteger(psz, true).nValue; }
