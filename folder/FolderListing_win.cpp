// The Windows folder listing. The names come from the wide functions: the ANSI
// ones give a best-fit stand-in for a name the code page cannot hold ("e.png" for
// "é.png" under code page 932), which opens another file or none. A name is kept
// only when it converts to the code page and back unchanged.
#include <windows.h>

#include <vector>

#include "core/DeviceName.h"
#include "folder/FolderNavigation.h"

namespace {

std::wstring WideFromAnsi(const std::string& str) {
    const int n = MultiByteToWideChar(CP_ACP, 0, str.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::vector<wchar_t> buf(n);
    MultiByteToWideChar(CP_ACP, 0, str.c_str(), -1, buf.data(), n);
    return std::wstring(buf.data());
}

// The name in the ANSI code page; false when that loses or changes a character.
// A character the code page lacks becomes "?", which no file name holds. (Under
// UTF-8 as the ANSI code page every name converts, and the system takes neither
// the flag nor a default character.)
bool AnsiFromWide(const wchar_t* pszWide, std::string& strAnsi) {
    const bool bUtf8 = GetACP() == CP_UTF8;
    const DWORD dwFlags = bUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* pszDefault = bUtf8 ? nullptr : "?";
    BOOL bDefaultUsed = FALSE;
    BOOL* pbDefaultUsed = bUtf8 ? nullptr : &bDefaultUsed;
    const int n = WideCharToMultiByte(CP_ACP, dwFlags, pszWide, -1, nullptr, 0, pszDefault, pbDefaultUsed);
    if (n <= 0) {
        strAnsi = "?";
        return false;
    }
    std::vector<char> buf(n);
    WideCharToMultiByte(CP_ACP, dwFlags, pszWide, -1, buf.data(), n, pszDefault, pbDefaultUsed);
    strAnsi = buf.data();
    // The round trip catches a mapping that the flag lets through all the same.
    return !bDefaultUsed && WideFromAnsi(strAnsi) == pszWide;
}

}  // namespace

bool VisitFolder(const std::string& strFolder, const std::function<void(const CFolderEntry& entry)>& visit) {
    const std::wstring strPattern = WideFromAnsi(FolderSearchPattern(strFolder));
    if (strPattern.empty()) return false;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(strPattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        // A drive's root holds no "." and "..": an empty one finds nothing at
        // all, and is listed empty all the same.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
        const std::wstring strListed = strPattern.substr(0, strPattern.size() - 3);  // without "*.*"
        const DWORD dwAttributes = GetFileAttributesW(strListed.c_str());
        return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    CFolderEntry e;
    do {
        e.bNameLost = !AnsiFromWide(fd.cFileName, e.strName);
        e.bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.bSpecial =
            !e.bFolder && ((fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 || IsDeviceName(e.strName.c_str()));
        visit(e);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}
