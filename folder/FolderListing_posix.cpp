// Native folder listing for the tests, the benchmarks and skivcrop: the folder is
// a host path. A link counts as what it leads to.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "folder/FolderNavigation.h"

bool VisitFolder(const std::string& strFolder, const std::function<void(const CFolderEntry& entry)>& visit) {
    DIR* dir = opendir(strFolder.c_str());
    if (!dir) return false;
    CFolderEntry e;
    while (const dirent* d = readdir(dir)) {
        e.strName = d->d_name;
        e.bFolder = d->d_type == DT_DIR;
        e.bSpecial = d->d_type != DT_DIR && d->d_type != DT_REG;
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            // Only these need a look at the file itself: a link to nothing is
            // special, as is anything that cannot be looked at.
            struct stat st;
            const bool bKnown = fstatat(dirfd(dir), d->d_name, &st, 0) == 0;
            e.bFolder = bKnown && S_ISDIR(st.st_mode);
            e.bSpecial = !bKnown || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode));
        }
        visit(e);
    }
    closedir(dir);
    return true;
}
