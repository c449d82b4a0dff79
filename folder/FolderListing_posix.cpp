// Native folder listing for the tests and benchmarks: the folder is a host path.
#include <dirent.h>
#include <sys/stat.h>

#include "folder/FolderNavigation.h"

bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries) {
    entries.clear();
    DIR* dir = opendir(strFolder.c_str());
    if (!dir) return false;
    while (const dirent* d = readdir(dir)) {
        CFolderEntry e;
        e.strName = d->d_name;
        if (d->d_type == DT_DIR) {
            e.bFolder = true;
        } else if (d->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string path = strFolder + "/" + e.strName;
            e.bFolder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(e));
    }
    closedir(dir);
    return true;
}
