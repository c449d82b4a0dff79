// The settings through the application object's registry profile.
#include <windows.h>

#include "app/BMPSkivApp.h"

namespace {

// Lets LoadSettings and SaveSettings work on the abstract store while each call goes on to the
// application's profile. It holds only a reference, so it must not outlive the application; both
// users below keep it as a local.
class CProfileStore : public ISettingsStore {
public:
    explicit CProfileStore(CUiApp& app) : m_app(app) {}
    int GetInt(const char* pszSection, const char* pszName, int nDefault) override {
        return m_app.GetProfileInt(pszSection, pszName, nDefault);
    }
    std::string GetString(const char* pszSection, const char* pszName, const char* pszDefault) override {
        return m_app.GetProfileString(pszSection, pszName, pszDefault);
    }
    void WriteInt(const char* pszSection, const char* pszName, int nValue) override {
        m_app.WriteProfileInt(pszSection, pszName, nValue);
    }
    void WriteString(const char* pszSection, const char* pszName, const char* pszValue) override {
        m_app.WriteProfileString(pszSection, pszName, pszValue);
    }

private:
    CUiApp& m_app;
};

}  // namespace

// The values land in this object itself, through its CSettings base. Changing the folder alters
// what relative names mean, so InitInstance makes the command-line name full before calling this.
void CBMPSkivApp::LoadSettingsFromProfile() {
    CProfileStore store(*this);
    LoadSettings(*this, store);
    // A folder that no longer exists leaves the process where it is.
    if (m_szCurrentDirectory[0]) ::SetCurrentDirectoryA(m_szCurrentDirectory);
}

void CBMPSkivApp::SaveSettingsToProfile() {
    CProfileStore store(*this);
    SaveSettings(*this, store);
}
