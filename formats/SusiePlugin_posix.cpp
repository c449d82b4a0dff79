// Natively no plug-in library can be loaded: there is no plug-in folder and the
// list stays empty, so only the built-in readers serve.
#include "formats/SusiePlugin.h"

namespace {

class CNoPluginSource : public CPluginSource {
public:
    std::string ReadFolder() override { return ReadPluginFolder(); }
    bool FindFirst(const char*, std::string&) override { return false; }
    bool FindNext(std::string&) override { return false; }
    void FindClose() override {}
    CSusiePlugin* CreatePlugin(const char*) override { return nullptr; }
};

}  // namespace

CPluginSource& PlatformPluginSource() {
    static CNoPluginSource source;
    return source;
}

std::string ReadPluginFolder() { return std::string(); }

int CSusiePlugin::Load(const char*) {
    Unload();
    return 0;
}

int CSusiePlugin::Unload() {
    m_hModule = nullptr;
    m_pfnGetPluginInfo = nullptr;
    m_pfnIsSupported = nullptr;
    m_pfnGetPictureInfo = nullptr;
    m_pfnGetPicture = nullptr;
    m_pfnGetPreview = nullptr;
    return 1;
}
