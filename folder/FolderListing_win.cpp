#include <windows.h>

#include "folder/FolderNavigation.h"

bool VisitFolder(const std::string& strFolder,
                 const std::function<void(const std::string& strName, bool bFolder)>& visit) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(FolderSearchPattern(strFolder).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string strName;
    do {
        strName = fd.cFileName;
        visit(strName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}
