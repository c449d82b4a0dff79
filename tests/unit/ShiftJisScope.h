// The Shift-JIS rules under test on both builds: natively code page 932 is chosen
// for the scope (the native default is UTF-8); the Windows tests run under 932.
#pragma once
#include "core/Platform.h"

namespace skivtest {

class CShiftJisScope {
public:
#ifdef _WIN32
    CShiftJisScope() = default;
#else
    CShiftJisScope() : m_nBefore(PlatformChooseCodePage(kCodePageShiftJis)) {}
    ~CShiftJisScope() { PlatformChooseCodePage(m_nBefore); }

private:
    unsigned m_nBefore;
#endif
public:
    CShiftJisScope(const CShiftJisScope&) = delete;
    CShiftJisScope& operator=(const CShiftJisScope&) = delete;
};

}  // namespace skivtest
