// The Win32 side of the plug-in host: the registry value naming the plug-in
// folder, the folder listing, and loading a library as a plug-in.
#include <windows.h>

#include <cstring>

#include "core/Mbcs.h"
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

    // The folder of the running program's executable.
    std::string OwnFolder() override {
        const std::string strExe = PlatformExecutablePath();
        return strExe.empty() ? std::string() : MbcsFolderPart(strExe);
    }

    // Only the window program has a cursor to show. USER32 is taken from the
    // process when it is loaded there, never linked: loading it would cost every
    // start of skivcrop.exe some 30 ms under Wine, for no window at all.
    void BeginWaitCursor() override {
        const HMODULE hUser = GetModuleHandleW(L"user32.dll");
        if (hUser == nullptr) return;
        const auto pLoadCursor = reinterpret_cast<HCURSOR(WINAPI*)(HINSTANCE, LPCSTR)>(
            reinterpret_cast<void*>(GetProcAddress(hUser, "LoadCursorA")));
        m_pSetCursor =
            reinterpret_cast<HCURSOR(WINAPI*)(HCURSOR)>(reinterpret_cast<void*>(GetProcAddress(hUser, "SetCursor")));
        if (pLoadCursor != nullptr && m_pSetCursor != nullptr)
            m_hOldCursor = m_pSetCursor(pLoadCursor(nullptr, IDC_WAIT));
        else
            m_pSetCursor = nullptr;
    }
    void EndWaitCursor() override {
        if (m_pSetCursor != nullptr) m_pSetCursor(m_hOldCursor);
        m_pSetCursor = nullptr;
    }

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    HCURSOR(WINAPI* m_pSetCursor)(HCURSOR) = nullptr;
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
    return Bind(hModule);
}

void* CSusiePlugin::FindExport(const char* pszName) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_hModule), pszName));
}

int CSusiePlugin::Unload() {
    int nResult = 1;
    if (m_hModule) nResult = FreeLibrary(static_cast<HMODULE>(m_hModule)) ? 1 : 0;
    Forget();
    return nResult;
}
