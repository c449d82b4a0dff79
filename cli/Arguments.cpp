#include "cli/Arguments.h"

#include "core/IntegerText.h"
#include "core/Margins.h"

bool ParseIntArgument(const char*& p, int32_t& nValue) {
    const CIntegerScan scan = ScanInteger(p, true);
    if (!scan.bDigits || scan.bOverflow) return false;
    nValue = scan.nValue;
    p = scan.pEnd;
    return true;
}

bool ParseWholeIntArgument(const char* p, int32_t& nValue) { return ParseIntArgument(p, nValue) && *p == '\0'; }

bool ParseCornerArgument(const char* p, int32_t& nCorner) {
    int32_t n = 0;
    if (!ParseWholeIntArgument(p, n) || n < 0 || n > 3) return false;
    nCorner = n;
    return true;
}

bool ParseToleranceArgument(const char* p, int32_t& nTolerance) {
    int32_t n = 0;
    if (!ParseWholeIntArgument(p, n) || n < kMinColorTolerance || n > kMaxColorTolerance) return false;
    nTolerance = n;
    return true;
}

bool ParseRectArgument(const char* p, CRect& rc) {
    int32_t a[4];
    for (int i = 0; i < 4; ++i) {
        if (!ParseIntArgument(p, a[i])) return false;
        if (i < 3 && *p++ != ',') return false;
    }
    if (*p != '\0' || a[2] <= a[0] || a[3] <= a[1]) return false;
    rc.SetRect(a[0], a[1], a[2], a[3]);
    return true;
}
