// The host for Susie import plug-ins ("00IN" *.spi libraries): finding and loading
// them, the sorted list the loader asks in order, and thin wrappers of their
// 32-bit __stdcall exports. The user's plug-in folder comes first; the program's
// own plug-ins, in the folder of its executable, come after all of the user's,
// so they read only what none of the user's reads. Natively the plug-ins are
// shared objects of the same name, and only the program's own exist.
#pragma once
#include <cstdint>
#include <string>

#include "formats/SusieInterface.h"

constexpr int kMaxPlugins = 64;
constexpr int kMaxPluginTypes = 32;
// The program's own plug-ins have slots of their own after the user's 64.
constexpr int kMaxOwnPlugins = 8;

int SUSIE_API ProgressCallback(int nNum, int nDenom, intptr_t lData);

class CSusiePlugin {
public:
    CSusiePlugin() = default;
    virtual ~CSusiePlugin() { Unload(); }
    CSusiePlugin(const CSusiePlugin&) = delete;
    CSusiePlugin& operator=(const CSusiePlugin&) = delete;

    int Load(const char* pszPath);
    int Unload();
    // The portable part of Load once the library is loaded: looks up the
    // exports and reads the plug-in's texts. 1 when it is an import plug-in;
    // otherwise the library is released and 0 returned.
    int Bind(void* hModule);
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
    // One of the program's own plug-ins (from the executable's folder), which
    // may be called on several threads at once.
    bool m_bOwn = false;

private:
    // The platform's look-up of an export of the loaded library.
    void* FindExport(const char* pszName) const;
    // Forgets the library and its exports (after it was released).
    void Forget();
};

extern CSusiePlugin* g_apPlugins[kMaxPlugins + kMaxOwnPlugins];
extern int g_nPlugins;

int LoadAllPlugins();
void UnloadAllPlugins();
// The current user's registry key whose value "Path" names the plug-in folder.
constexpr char kPluginFolderKey[] = "Software\\Vaskerol\\Susie\\Plug-in";
// The plug-in folder from the registry, or an empty string when there is none.
std::string ReadPluginFolder();

// What LoadAllPlugins needs of the platform: the folders, a listing of the names
// matching a pattern, and loading one library as a plug-in. Tests pass fakes.
class CPluginSource {
public:
    virtual ~CPluginSource() = default;
    // The user's plug-in folder; empty when there is none.
    virtual std::string ReadFolder() = 0;
    // The folder of the program's own plug-ins; empty when there is none.
    virtual std::string OwnFolder() { return std::string(); }
    // What joins a folder and a name: "\\" on Windows, "/" natively.
    virtual char Separator() { return '\\'; }
    // Begins a listing of the names matching pszPattern; false when none matches.
    virtual bool FindFirst(const char* pszPattern, std::string& strName) = 0;
    virtual bool FindNext(std::string& strName) = 0;
    virtual void FindClose() = 0;
    // A new plug-in loaded from the path, or nullptr (then nothing stays loaded).
    virtual CSusiePlugin* CreatePlugin(const char* pszPath);
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};
// The platform's source (SusiePlugin_win.cpp / SusiePlugin_posix.cpp).
CPluginSource& PlatformPluginSource();
int LoadAllPluginsFrom(CPluginSource& source);
