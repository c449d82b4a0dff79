#include "core/DeviceName.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/Mbcs.h"
#include "core/Platform.h"

bool IsDeviceName(const char* pszPath) {
    if (pszPath == nullptr) return false;
    if (std::strncmp(pszPath, "\\\\.\\", 4) == 0) return true;
    // The name starts after the last separator, found scanning forward so that
    // the trail byte of a double-byte character is never taken for "\".
    size_t nStart = 0;
    for (size_t i = 0; pszPath[i] != '\0'; ++i) {
        const uint8_t ch = static_cast<uint8_t>(pszPath[i]);
        if (PlatformIsLeadByte(ch) && pszPath[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':') nStart = i + 1;
    }
    std::string strBase = pszPath + nStart;
    strBase = strBase.substr(0, strBase.find('.'));
    while (!strBase.empty() && strBase.back() == ' ') strBase.pop_back();
    static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char* pszName : kNames)
        if (EqualNoCaseAscii(strBase, pszName)) return true;
    if (strBase.size() == 4 && strBase[3] >= '0' && strBase[3] <= '9') {
        const std::string strStem = strBase.substr(0, 3);
        return EqualNoCaseAscii(strStem, "com") || EqualNoCaseAscii(strStem, "lpt");
    }
    return false;
}
