// The portable part of the plug-in host: calling the exports, reading a plug-in's
// file types, and the sorted list that LoadAllPlugins fills.
#include "formats/SusiePlugin.h"

#include <cstring>

#include "core/Mbcs.h"

CSusiePlugin* g_apPlugins[kMaxPlugins + kMaxOwnPlugins];
int g_nPlugins = 0;

namespace {

typedef int(SUSIE_API* GetPluginInfoProc)(int nInfoNo, char* pBuf, int nBufLen);
typedef int(SUSIE_API* IsSupportedProc)(const char* pszPath, const void* pHead);
typedef int(SUSIE_API* GetPictureInfoProc)(const char* pszPath, intptr_t nOffset, unsigned int uFlag,
                                           SusiePictureInfo* pInfo);
typedef int(SUSIE_API* GetPictureProc)(const char* pszPath, intptr_t nOffset, unsigned int uFlag, void** phBInfo,
                                       void** phBm, SusieProgressCallback pfnProgress, intptr_t lData);

// Sizes the plug-ins are told. Our buffers are larger and always end in a zero,
// so a plug-in that writes a little more than told, or forgets the zero, cannot
// make us read past them.
constexpr int kInfoTextSize = 255;
constexpr int kTypeTextSize = 254;
constexpr int kBufferSize = 1024;

// The longest full path the platform's library loader accepts (MAX_PATH less the
// terminating zero).
constexpr size_t kMaxPathLength = 259;

// Line k of a text whose lines each end in a line feed; empty past the end.
std::string NthLine(const std::string& strLines, int k) {
    size_t pos = 0;
    for (int i = 0; i < k; i++) {
        size_t lf = strLines.find('\n', pos);
        if (lf == std::string::npos) return std::string();
        pos = lf + 1;
    }
    size_t lf = strLines.find('\n', pos);
    if (lf == std::string::npos) return strLines.substr(pos);
    return strLines.substr(pos, lf - pos);
}

// Byte-wise comparison as unsigned values, as strcmp does.
int CompareBytes(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()); }

}  // namespace

int SUSIE_API ProgressCallback(int, int, intptr_t) { return 0; }

int CSusiePlugin::GetPluginInfo(int nInfoNo, char* pBuf, int nBufLen) {
    return reinterpret_cast<GetPluginInfoProc>(m_pfnGetPluginInfo)(nInfoNo, pBuf, nBufLen);
}

int CSusiePlugin::IsSupported(const char* pszPath, const void* pHead) {
    return reinterpret_cast<IsSupportedProc>(m_pfnIsSupported)(pszPath, pHead);
}

int CSusiePlugin::GetPictureInfo(const char* pszPath, intptr_t nOffset, unsigned int uFlag, SusiePictureInfo* pInfo) {
    return reinterpret_cast<GetPictureInfoProc>(m_pfnGetPictureInfo)(pszPath, nOffset, uFlag, pInfo);
}

int CSusiePlugin::GetPicture(const char* pszPath, intptr_t nOffset, unsigned int uFlag, void** phBInfo, void** phBm,
                             SusieProgressCallback pfnProgress, intptr_t lData) {
    return reinterpret_cast<GetPictureProc>(m_pfnGetPicture)(pszPath, nOffset, uFlag, phBInfo, phBm, pfnProgress,
                                                             lData);
}

int CSusiePlugin::Bind(void* hModule) {
    m_hModule = hModule;
    m_pfnGetPluginInfo = FindExport("GetPluginInfo");
    if (!m_pfnGetPluginInfo || !ReadPluginInfo()) {
        Unload();
        return 0;
    }
    m_pfnIsSupported = FindExport("IsSupported");
    m_pfnGetPictureInfo = FindExport("GetPictureInfo");
    m_pfnGetPicture = FindExport("GetPicture");
    m_pfnGetPreview = FindExport("GetPreview");
    if (!m_pfnIsSupported || !m_pfnGetPictureInfo || !m_pfnGetPicture) {
        Unload();
        return 0;
    }
    return 1;
}

void CSusiePlugin::Forget() {
    m_hModule = nullptr;
    m_pfnGetPluginInfo = nullptr;
    m_pfnIsSupported = nullptr;
    m_pfnGetPictureInfo = nullptr;
    m_pfnGetPicture = nullptr;
    m_pfnGetPreview = nullptr;
}

CSusiePlugin* CPluginSource::CreatePlugin(const char* pszPath) {
    CSusiePlugin* pPlugin = new CSusiePlugin;
    if (!pPlugin->Load(pszPath)) {
        delete pPlugin;
        return nullptr;
    }
    return pPlugin;
}

int CSusiePlugin::ReadPluginInfo() {
    char buf[kBufferSize];

    std::memset(buf, 0, sizeof(buf));
    GetPluginInfo(0, buf, kInfoTextSize);
    buf[kBufferSize - 1] = 0;
    std::string strVersion = std::string(buf).substr(0, 4);
    if (strVersion != "00IN") return 0;
    m_strApiVersion = strVersion;

    std::memset(buf, 0, sizeof(buf));
    GetPluginInfo(1, buf, kInfoTextSize);
    buf[kBufferSize - 1] = 0;
    m_strAbout = buf;

    m_strPatterns.clear();
    m_strDescriptions.clear();
    int nCount = 0;
    for (int k = 0; k < kMaxPluginTypes; k++) {
        std::memset(buf, 0, sizeof(buf));
        if (GetPluginInfo(2 * k + 2, buf, kTypeTextSize) == 0) break;
        buf[kBufferSize - 1] = 0;
        m_strPatterns += buf;
        m_strPatterns += '\n';
        std::memset(buf, 0, sizeof(buf));
        GetPluginInfo(2 * k + 3, buf, kTypeTextSize);
        buf[kBufferSize - 1] = 0;
        m_strDescriptions += buf;
        m_strDescriptions += '\n';
        nCount++;
    }
    m_nTypeCount = nCount;
    MbcsMakeLower(m_strPatterns);
    return 1;
}

std::string CSusiePlugin::GetTypeDescription(int k) const {
    if (k < 0 || k >= m_nTypeCount) return std::string();
    return NthLine(m_strDescriptions, k);
}

std::string CSusiePlugin::GetTypePattern(int k) const {
    if (k < 0 || k >= m_nTypeCount) return std::string();
    return NthLine(m_strPatterns, k);
}

void UnloadAllPlugins() {
    for (int i = g_nPlugins - 1; i >= 0; i--) {
        g_apPlugins[i]->Unload();
        delete g_apPlugins[i];
        g_apPlugins[i] = nullptr;
    }
    g_nPlugins = 0;
}

int LoadAllPlugins() { return LoadAllPluginsFrom(PlatformPluginSource()); }

namespace {

// Lists the plug-ins of one folder into the list from slot nFirst on, sorted
// among themselves by their first description, until nLast slots are in use;
// bOwn: the program's own.
void LoadFolder(CPluginSource& source, const std::string& strFolder, int nFirst, int nLast, bool bOwn) {
    source.BeginWaitCursor();
    const std::string strJoin(1, source.Separator());
    std::string strPattern = strFolder + strJoin + "*.spi";
    std::string strName;
    if (source.FindFirst(strPattern.c_str(), strName)) {
        do {
            std::string strPath = strFolder + strJoin + strName;
            if (strPath.size() > kMaxPathLength) continue;
            CSusiePlugin* pPlugin = source.CreatePlugin(strPath.c_str());
            if (!pPlugin) continue;
            // PNG files are read by the program itself.
            if (pPlugin->GetTypePattern(0) == "*.png") {
                pPlugin->Unload();
                delete pPlugin;
                continue;
            }
            pPlugin->m_bOwn = bOwn;
            std::string strDescription = pPlugin->GetTypeDescription(0);
            int nAt = nFirst;
            while (nAt < g_nPlugins && CompareBytes(g_apPlugins[nAt]->GetTypeDescription(0), strDescription) <= 0)
                nAt++;
            for (int i = g_nPlugins; i > nAt; i--) g_apPlugins[i] = g_apPlugins[i - 1];
            g_apPlugins[nAt] = pPlugin;
            g_nPlugins++;
        } while (g_nPlugins < nLast && source.FindNext(strName));
        source.FindClose();
    }
    source.EndWaitCursor();
}

// One folder named twice, as when the user's plug-in folder is the program's.
bool SameFolder(std::string a, std::string b, char chSeparator) {
    while (!a.empty() && MbcsEndsWith(a, chSeparator)) a.pop_back();
    while (!b.empty() && MbcsEndsWith(b, chSeparator)) b.pop_back();
    return EqualNoCaseAscii(a, b);
}

}  // namespace

int LoadAllPluginsFrom(CPluginSource& source) {
    if (g_nPlugins > 0) UnloadAllPlugins();

    std::string strFolder = source.ReadFolder();
    if (!strFolder.empty()) LoadFolder(source, strFolder, 0, kMaxPlugins, false);
    // The program's own plug-ins after all of the user's: a user's plug-in for
    // a format keeps reading it, and the user's folder and its order stay as
    // they were.
    std::string strOwn = source.OwnFolder();
    if (!strOwn.empty() && !(!strFolder.empty() && SameFolder(strFolder, strOwn, source.Separator())))
        LoadFolder(source, strOwn, g_nPlugins, g_nPlugins + kMaxOwnPlugins, true);
    return g_nPlugins;
}
