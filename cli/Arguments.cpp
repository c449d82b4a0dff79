/*
 * Whole numbers and rectangles are both read through one integer step, which moves the pointer and
 * stores the value only on success.
 */
#include "cli/Arguments.h"

#include "core/IntegerText.h"

bool ParseIntArgument(const char*& p, int32_t& nValue) {
    const CIntegerScan scan = ScanInteger(p, true);
    if (!scan.bDigits || scan.bOverflow) return false;
    nValue = scan.nValue;
    p = scan.pEnd;
    return true;
}

// nValue is already overwritten when trailing text makes this false: "12x" stores 12.
bool ParseWholeIntArgument(const char* p, int32_t& nValue) { return ParseIntArgument(p, nValue) && *p == '\0'; }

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
