#include <windows.h>

#include "folder/FolderNavigation.h"

bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(FolderSearchPattern(strFolder).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        CFolderEntry e;
        e.strName = fd.cFileName;
        e.bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(e));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}
