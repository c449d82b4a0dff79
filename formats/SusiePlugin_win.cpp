// The Win32 side of the plug-in host: the registry value naming the plug-in
// folder, the folder listing, and loading a library as a plug-in.
#include <windows.h>

#include <cstring>

#include "core/Platform.h"
#include "formats/SusiePlugin.h"

namespace {

// The folder is read into a buffer of MAX_PATH bytes with a zero after them, so a
// longer or unterminated value is cut, never overrun.
constexpr DWORD kFolderBufferSize = 260;

class CWin32PluginSource : public CPluginSource {
public:
    std::string ReadFolder() override { return ReadPluginFolder(); }

    bool FindFirst(const char* pszPattern, std::string& strName) override {
        WIN32_FIND_DATAA fd;
        m_hFind = FindFirstFileA(pszPattern, &fd);
        if (m_hFind == INVALID_HANDLE_VALUE) return false;
        strName = fd.cFileName;
        return true;
    }

    bool FindNext(std::string& strName) override {
        WIN32_FIND_DATAA fd;
        if (m_hFind == INVALID_HANDLE_VALUE || !FindNextFileA(m_hFind, &fd)) return false;
        strName = fd.cFileName;
        return true;
    }

    void FindClose() override {
        if (m_hFind != INVALID_HANDLE_VALUE) ::FindClose(m_hFind);
        m_hFind = INVALID_HANDLE_VALUE;
    }

    CSusiePlugin* CreatePlugin(const char* pszPath) override {
        CSusiePlugin* pPlugin = new CSusiePlugin;
        if (!pPlugin->Load(pszPath)) {
            delete pPlugin;
            return nullptr;
        }
        return pPlugin;
    }

    void BeginWaitCursor() override { m_hOldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT)); }
    void EndWaitCursor() override { SetCursor(m_hOldCursor); }

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    HCURSOR m_hOldCursor = nullptr;
};

}  // namespace

CPluginSource& PlatformPluginSource() {
    static CWin32PluginSource source;
    return source;
}

std::string ReadPluginFolder() {
    HKEY hKey;
    // Reading is all the host does with the key, so read access is what it asks for.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPluginFolderKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return std::string();
    char szFolder[kFolderBufferSize + 1];
    std::memset(szFolder, 0, sizeof(szFolder));
    DWORD cb = kFolderBufferSize;
    LONG rc = RegQueryValueExA(hKey, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(szFolder), &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return std::string();
    szFolder[kFolderBufferSize] = 0;
    return szFolder;
}

int CSusiePlugin::Load(const char* pszPath) {
    if (m_hModule) Unload();
    // Its own imports from its own folder, never from the current one (a
    // picture's, which may hold a DLL of any name).
    HMODULE hModule = LoadLibraryExA(pszPath, nullptr, PlatformPluginLoadFlags());
    if (!hModule) return 0;
    m_hModule = hModule;
    m_pfnGetPluginInfo = reinterpret_cast<void*>(GetProcAddress(hModule, "GetPluginInfo"));
    if (!m_pfnGetPluginInfo || !ReadPluginInfo()) {
        Unload();
        return 0;
    }
    m_pfnIsSupported = reinterpret_cast<void*>(GetProcAddress(hModule, "IsSupported"));
    m_pfnGetPictureInfo = reinterpret_cast<void*>(GetProcAddress(hModule, "GetPictureInfo"));
    m_pfnGetPicture = reinterpret_cast<void*>(GetProcAddress(hModule, "GetPicture"));
    m_pfnGetPreview = reinterpret_cast<void*>(GetProcAddress(hModule, "GetPreview"));
    if (!m_pfnIsSupported || !m_pfnGetPictureInfo || !m_pfnGetPicture) {
        Unload();
        return 0;
    }
    return 1;
}

int CSusiePlugin::Unload() {
    int nResult = 1;
    if (m_hModule) nResult = FreeLibrary(static_cast<HMODULE>(m_hModule)) ? 1 : 0;
    m_hModule = nullptr;
    m_pfnGetPluginInfo = nullptr;
    m_pfnIsSupported = nullptr;
    m_pfnGetPictureInfo = nullptr;
    m_pfnGetPicture = nullptr;
    m_pfnGetPreview = nullptr;
    return nResult;
}
