// The native side of the plug-in host: no registry, so no user's plug-in folder;
// the program's own plug-ins are shared objects named *.spi beside its
// executable, loaded and called as the Windows host does its DLLs.
#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "formats/SusiePlugin.h"

namespace {

class CPosixPluginSource : public CPluginSource {
public:
    std::string ReadFolder() override { return ReadPluginFolder(); }

    std::string OwnFolder() override {
        const std::string strPath = PlatformExecutablePath();
        const size_t nSlash = strPath.rfind('/');
        return nSlash == std::string::npos || nSlash == 0 ? std::string() : strPath.substr(0, nSlash);
    }

    char Separator() override { return '/'; }

    // The names in name order, so that plug-ins of one description keep one
    // order on every file system.
    bool FindFirst(const char* pszPattern, std::string& strName) override {
        m_names.clear();
        m_nNext = 0;
        const std::string strPattern(pszPattern);
        const size_t nSlash = strPattern.rfind('/');
        if (nSlash == std::string::npos) return false;
        const std::string strFolder = strPattern.substr(0, nSlash), strMatch = strPattern.substr(nSlash + 1);
        DIR* pDir = opendir(strFolder.c_str());
        if (!pDir) return false;
        while (dirent* pEntry = readdir(pDir)) {
            if (fnmatch(strMatch.c_str(), pEntry->d_name, 0) == 0) m_names.push_back(pEntry->d_name);
        }
        closedir(pDir);
        std::sort(m_names.begin(), m_names.end());
        return FindNext(strName);
    }

    bool FindNext(std::string& strName) override {
        if (m_nNext >= m_names.size()) return false;
        strName = m_names[m_nNext++];
        return true;
    }

    void FindClose() override { m_names.clear(); }

private:
    std::vector<std::string> m_names;
    size_t m_nNext = 0;
};

}  // namespace

CPluginSource& PlatformPluginSource() {
    static CPosixPluginSource source;
    return source;
}

std::string ReadPluginFolder() { return std::string(); }

int CSusiePlugin::Load(const char* pszPath) {
    if (m_hModule) Unload();
    void* hModule = dlopen(pszPath, RTLD_NOW | RTLD_LOCAL);
    if (!hModule) return 0;
    return Bind(hModule);
}

void* CSusiePlugin::FindExport(const char* pszName) const { return dlsym(m_hModule, pszName); }

int CSusiePlugin::Unload() {
    int nResult = 1;
    if (m_hModule) nResult = dlclose(m_hModule) == 0 ? 1 : 0;
    Forget();
    return nResult;
}
