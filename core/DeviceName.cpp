#include "core/DeviceName.h"

#include <cstring>
#include <string>

#include "core/Mbcs.h"

bool IsDeviceName(const char* pszPath) {
    if (pszPath == nullptr) return false;
    if (std::strncmp(pszPath, "\\\\.\\", 4) == 0) return true;
    // The name starts after the last separator, never at the trail byte of a
    // double-byte character that looks like "\".
    std::string strBase = pszPath + MbcsNameStart(pszPath);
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
