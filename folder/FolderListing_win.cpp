// The Windows folder listing. The names come from the wide functions: the ANSI
// ones give a best-fit stand-in for a name the code page cannot hold ("e.png" for
// "é.png" under code page 932), which opens another file or none. A name is
// taken only as core/CodePageNames.h says: in the code page and back unchanged,
// and not ending in "." or " " (which opening it would drop).
#include <windows.h>

#include "core/CodePageNames.h"
#include "core/DeviceName.h"
#include "folder/FolderNavigation.h"

bool VisitFolder(const std::string& strFolder, const std::function<void(const CFolderEntry& entry)>& visit) {
    const std::wstring strPattern = SystemCodePage().ToWide(FolderSearchPattern(strFolder));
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
        e.nNameProblem = AnsiNameFromWide(SystemCodePage(), fd.cFileName, e.strName);
        if (e.nNameProblem == ENameProblem::kNone && PathHasTrailingDotOrSpace(e.strName))
            e.nNameProblem = ENameProblem::kTrailing;
        e.bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.bSpecial =
            !e.bFolder && ((fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 || IsDeviceName(e.strName.c_str()));
        visit(e);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}
