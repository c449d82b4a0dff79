// The process's current folder as the document reads, compares and changes it,
// and the fixed-size folder settings it is copied into.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

// The current folder; false (and an empty out) when it cannot be read.
inline bool ReadCurrentFolder(std::string& out) {
    char sz[MAX_PATH + 1];
    DWORD n = ::GetCurrentDirectoryA(sizeof(sz), sz);
    if (n == 0 || n >= sizeof(sz)) {
        out.clear();
        return false;
    }
    out.assign(sz, n);
    return true;
}

// Copies a folder into a setting's buffer; a folder that does not fit leaves the
// setting empty rather than cut into the name of some other folder.
template <size_t N>
void StoreFolderSetting(char (&buf)[N], const std::string& strFolder) {
    if (strFolder.size() < N)
        std::memcpy(buf, strFolder.c_str(), strFolder.size() + 1);
    else
        buf[0] = '\0';
}
