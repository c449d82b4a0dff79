// Decimal integers typed or stored as text, read by one scanner: blanks, an
// optional sign, digits. The dialogs take only a whole text that holds a 32-bit
// integer; stored texts and command lines take the integer at the front.
#pragma once
#include <cstdint>

// The message for an edit that holds no integer.
extern const char kEnterIntegerMessage[];  // "整数を入力してください。"

struct CIntegerScan {
    const char* pEnd = nullptr;  // just after the last digit; the start when there is none
    int32_t nValue = 0;          // held to the nearest 32-bit limit when it lies beyond
    bool bDigits = false;        // at least one digit was read
    bool bOverflow = false;      // the number lies beyond 32 bits
};

// Reads the integer at the front of psz: leading blanks (space and tab, or with
// bAnyWhiteSpace every white-space character the C library knows), a sign, then
// every digit that follows. No digits: bDigits false and pEnd at psz.
CIntegerScan ScanInteger(const char* psz, bool bAnyWhiteSpace);

// The whole text as a dialog's edit is read: blanks around an optionally signed
// decimal number that fits 32 bits. False, nValue untouched, for anything else
// (an emptied edit, trailing letters, a number too large).
bool ParseWholeInteger(const char* psz, int32_t& nValue);

// The integer at the front of a stored text, as the C library's atol reads it but
// held to 32 bits instead of overflowing; 0 when there are no digits.
int32_t LeadingInteger(const char* psz);
