// Native folder listing for the tests, the benchmarks and skivcrop: the folder is
// a host path.
#include <dirent.h>
#include <sys/stat.h>

#include "folder/FolderNavigation.h"

bool VisitFolder(const std::string& strFolder,
                 const std::function<void(const std::string& strName, bool bFolder)>& visit) {
    DIR* dir = opendir(strFolder.c_str());
    if (!dir) return false;
    std::string strName;
    while (const dirent* d = readdir(dir)) {
        strName = d->d_name;
        bool bFolder = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string path = strFolder + "/" + strName;
            bFolder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        visit(strName, bFolder);
    }
    closedir(dir);
    return true;
}
