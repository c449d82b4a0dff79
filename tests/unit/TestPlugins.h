// The test plug-ins (tests/plugins) as the tests install them: the folder they
// are built in, and the current user's plug-in folder value pointed somewhere
// for as long as a CPluginFolderValue lives. Used by the Windows unit tests and
// the end-to-end driver.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "formats/SusiePlugin.h"

namespace skivtest {

// The test plug-ins, built beside this binary in plugins\ (no trailing separator).
inline std::string TestPluginFolder() {
    char sz[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, sz, MAX_PATH);
    const std::string s(sz, n);
    return s.substr(0, s.rfind('\\')) + "\\plugins";
}

// Keeps the plug-in folder value as it was (or its absence, and the keys made
// for it) and puts it back when it goes; meanwhile Set and Delete change it.
class CPluginFolderValue {
public:
    CPluginFolderValue() {
        HKEY hKey;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, kPluginFolderKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
        m_bHadKey = true;
        DWORD cb = 0;
        if (::RegQueryValueExA(hKey, "Path", nullptr, &m_dwType, nullptr, &cb) == ERROR_SUCCESS) {
            m_old.resize(cb);
            m_bHadValue = ::RegQueryValueExA(hKey, "Path", nullptr, &m_dwType, m_old.data(), &cb) == ERROR_SUCCESS;
        }
        ::RegCloseKey(hKey);
    }
    ~CPluginFolderValue() {
        if (m_bHadValue)
            SetRaw(m_dwType, std::string(m_old.begin(), m_old.end()));
        else
            Delete();
        if (!m_bHadKey) {
            // Only empty keys go; a key that holds anything else stays.
            ::RegDeleteKeyA(HKEY_CURRENT_USER, kPluginFolderKey);
            ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vaskerol\\Susie");
            ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vaskerol");
        }
    }
    CPluginFolderValue(const CPluginFolderValue&) = delete;
    CPluginFolderValue& operator=(const CPluginFolderValue&) = delete;

    bool Set(const std::string& strFolder) { return SetRaw(REG_SZ, strFolder + '\0'); }
    // Any type and bytes, as another program may have left them.
    bool SetRaw(DWORD dwType, const std::string& strBytes) {
        HKEY hKey;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, kPluginFolderKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                              nullptr) != ERROR_SUCCESS)
            return false;
        const bool bSet = ::RegSetValueExA(hKey, "Path", 0, dwType, reinterpret_cast<const BYTE*>(strBytes.data()),
                                           static_cast<DWORD>(strBytes.size())) == ERROR_SUCCESS;
        ::RegCloseKey(hKey);
        return bSet;
    }
    void Delete() {
        HKEY hKey;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, kPluginFolderKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return;
        ::RegDeleteValueA(hKey, "Path");
        ::RegCloseKey(hKey);
    }

private:
    bool m_bHadKey = false;
    bool m_bHadValue = false;
    DWORD m_dwType = REG_SZ;
    std::vector<BYTE> m_old;
};

}  // namespace skivtest
