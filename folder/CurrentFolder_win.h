// The process's current folder as the document reads it. What is done with it
// (tracking, the Save As folder, the fixed-size settings) is portable:
// folder/FolderNavigation.h and document/SaveAsName.h.
#pragma once
#include <windows.h>

#include <string>

#include "folder/FolderNavigation.h"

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
