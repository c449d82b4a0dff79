// The program's own import plug-ins as the build made them, for tests: the
// folder beside the programs, the libraries' unpacked sources with their test
// pictures, and the plug-ins loaded from chosen folders for one test.
#pragma once
#include <filesystem>
#include <string>

#include "formats/SusiePlugin.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace skivtest {

// Beside the programs: one folder above the test binaries.
inline std::string OwnPluginFolder() {
#ifdef _WIN32
    char sz[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, sz, MAX_PATH);
    std::string s(sz, n);
    s = s.substr(0, s.rfind('\\'));
    return s.substr(0, s.rfind('\\'));
#else
    return SKIV_OWN_PLUGIN_DIR;
#endif
}

// The unpacked Debian source of a package (build/third_party/PACKAGE-VERSION),
// or an empty text.
inline std::string LibrarySource(const std::string& strPackage) {
    std::error_code ec;
    const std::filesystem::path third = std::filesystem::path(SKIV_SOURCE_DIR) / "build" / "third_party";
    for (auto it = std::filesystem::directory_iterator(third, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string strName = it->path().filename().string();
        if (strName.size() > strPackage.size() + 1 &&
            strName.compare(0, strPackage.size() + 1, strPackage + "-") == 0 && strName[strPackage.size() + 1] >= '0' &&
            strName[strPackage.size() + 1] <= '9' && std::filesystem::is_directory(it->path(), ec))
            return it->path().string();
    }
    return std::string();
}

// A table's file: "tests/..." in this repository, "PACKAGE/path" in the
// package's unpacked source.
inline std::string GoldenFilePath(const std::string& strFile) {
    if (strFile.rfind("tests/", 0) == 0) return std::string(SKIV_SOURCE_DIR) + "/" + strFile;
    const size_t nSlash = strFile.find('/');
    const std::string strSource = LibrarySource(strFile.substr(0, nSlash));
    return strSource.empty() ? std::string() : strSource + "/" + strFile.substr(nSlash + 1);
}

// The platform's listing and loading, with the folders a test gives.
class CFolderPluginSource : public CPluginSource {
public:
    CFolderPluginSource(std::string strUser, std::string strOwn)
        : m_strUser(std::move(strUser)), m_strOwn(std::move(strOwn)) {}
    std::string ReadFolder() override { return m_strUser; }
    std::string OwnFolder() override { return m_strOwn; }
    char Separator() override { return m_platform.Separator(); }
    bool FindFirst(const char* pszPattern, std::string& strName) override {
        return m_platform.FindFirst(pszPattern, strName);
    }
    bool FindNext(std::string& strName) override { return m_platform.FindNext(strName); }
    void FindClose() override { m_platform.FindClose(); }

private:
    CPluginSource& m_platform = PlatformPluginSource();
    std::string m_strUser, m_strOwn;
};

// The plug-ins of the folders loaded while the object lives.
class CLoadedPlugins {
public:
    explicit CLoadedPlugins(const std::string& strOwn = OwnPluginFolder(), const std::string& strUser = std::string()) {
        CFolderPluginSource source(strUser, strOwn);
        m_nLoaded = LoadAllPluginsFrom(source);
    }
    ~CLoadedPlugins() { UnloadAllPlugins(); }
    CLoadedPlugins(const CLoadedPlugins&) = delete;
    CLoadedPlugins& operator=(const CLoadedPlugins&) = delete;
    int Count() const { return m_nLoaded; }

private:
    int m_nLoaded = 0;
};

}  // namespace skivtest
