// CUiRegKey: one open key of the current user's registry, closed when it goes.
// Not copied; the key stays private, so no path can leave it open.
#pragma once
#include <windows.h>

#include <string>

class CUiRegKey {
public:
    CUiRegKey() = default;
    ~CUiRegKey() { Close(); }
    CUiRegKey(const CUiRegKey&) = delete;
    CUiRegKey& operator=(const CUiRegKey&) = delete;

    // An existing key of HKEY_CURRENT_USER, for reading.
    bool Open(const std::string& strPath) {
        Close();
        return !strPath.empty() &&
               ::RegOpenKeyExA(HKEY_CURRENT_USER, strPath.c_str(), 0, KEY_READ, &m_hKey) == ERROR_SUCCESS;
    }
    // The key of HKEY_CURRENT_USER, made when it is missing.
    bool Create(const std::string& strPath, REGSAM access) {
        Close();
        return !strPath.empty() && ::RegCreateKeyExA(HKEY_CURRENT_USER, strPath.c_str(), 0, nullptr, 0, access, nullptr,
                                                     &m_hKey, nullptr) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_hKey; }

private:
    void Close() {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    HKEY m_hKey = nullptr;
};
