// The host for Susie import plug-ins ("00IN" *.spi libraries): finding and loading
// them, the sorted list the loader asks in order, and thin wrappers of their
// 32-bit __stdcall exports. Natively no plug-in can be loaded and the list stays
// empty.
#pragma once
#include <cstdint>
#include <string>

#ifdef _WIN32
#define SUSIE_API __stdcall
#else
#define SUSIE_API
#endif

constexpr int kMaxPlugins = 64;
constexpr int kMaxPluginTypes = 32;

// The plug-in interface's picture-information record (26 bytes, packed).
#pragma pack(push, 1)
struct SusiePictureInfo {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
    void* hInfo;  // global memory handle of text information, or none
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(SusiePictureInfo) == 26, "the record is 26 bytes on 32-bit Windows");

typedef int(SUSIE_API* SusieProgressCallback)(int nNum, int nDenom, intptr_t lData);
int SUSIE_API ProgressCallback(int nNum, int nDenom, intptr_t lData);

class CSusiePlugin {
public:
    CSusiePlugin() = default;
    virtual ~CSusiePlugin() { Unload(); }
    CSusiePlugin(const CSusiePlugin&) = delete;
    CSusiePlugin& operator=(const CSusiePlugin&) = delete;

    int Load(const char* pszPath);
    int Unload();
    // The portable part of Load once GetPluginInfo is known: checks the API
    // version and reads the description and file types. 1 when it is an import
    // plug-in.
    int ReadPluginInfo();

    int GetPluginInfo(int nInfoNo, char* pBuf, int nBufLen);
    int IsSupported(const char* pszPath, const void* pHead);
    int GetPictureInfo(const char* pszPath, intptr_t nOffset, unsigned int uFlag, SusiePictureInfo* pInfo);
    int GetPicture(const char* pszPath, intptr_t nOffset, unsigned int uFlag, void** phBInfo, void** phBm,
                   SusieProgressCallback pfnProgress, intptr_t lData);

    std::string GetTypeDescription(int k) const;
    std::string GetTypePattern(int k) const;

    void* m_hModule = nullptr;
    void* m_pfnGetPluginInfo = nullptr;
    void* m_pfnIsSupported = nullptr;
    void* m_pfnGetPictureInfo = nullptr;
    void* m_pfnGetPicture = nullptr;
    void* m_pfnGetPreview = nullptr;
    std::string m_strApiVersion;
    std::string m_strAbout;
    int32_t m_nTypeCount = 0;
    std::string m_strDescriptions;
    std::string m_strPatterns;
};

extern CSusiePlugin* g_apPlugins[kMaxPlugins];
extern int g_nPlugins;

int LoadAllPlugins();
void UnloadAllPlugins();
// The current user's registry key whose value "Path" names the plug-in folder.
constexpr char kPluginFolderKey[] = "Software\\Vaskerol\\Susie\\Plug-in";
// The plug-in folder from the registry, or an empty string when there is none.
std::string ReadPluginFolder();

// What LoadAllPlugins needs of the platform: the folder, a listing of the names
// matching a pattern, and loading one library as a plug-in. Tests pass fakes.
class CPluginSource {
public:
    virtual ~CPluginSource() = default;
    virtual std::string ReadFolder() = 0;
    // Begins a listing of the names matching pszPattern; false when none matches.
    virtual bool FindFirst(const char* pszPattern, std::string& strName) = 0;
    virtual bool FindNext(std::string& strName) = 0;
    virtual void FindClose() = 0;
    // A new plug-in loaded from the path, or nullptr (then nothing stays loaded).
    virtual CSusiePlugin* CreatePlugin(const char* pszPath) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};
// The platform's source (SusiePlugin_win.cpp / SusiePlugin_posix.cpp).
CPluginSource& PlatformPluginSource();
int LoadAllPluginsFrom(CPluginSource& source);
