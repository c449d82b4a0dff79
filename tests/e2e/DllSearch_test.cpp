// Where skiv.exe looks for the DLLs a plug-in imports: the test plug-in dep
// imports skivdep.dll, which lies beside it; a DLL of that name is planted in the
// picture's folder, which skiv makes current. Each copy notes its loading
// beside itself (tests/plugins/PluginDep.c).
#include <windows.h>

#include "Driver.h"

namespace e2e {
namespace {

const char kPluginKey[] = "Software\\Vaskerol\\Susie\\Plug-in";

// The plug-in folder of the registry, put back when the test ends.
class CPluginFolderScope {
public:
    explicit CPluginFolderScope(const std::string& strFolder) {
        HKEY hKey;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey,
                            nullptr) != ERROR_SUCCESS)
            return;
        char sz[MAX_PATH + 1] = "";
        DWORD cb = MAX_PATH;
        m_bHad = RegQueryValueExA(hKey, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(sz), &cb) == ERROR_SUCCESS;
        m_strOld = sz;
        m_bSet = RegSetValueExA(hKey, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(strFolder.c_str()),
                                static_cast<DWORD>(strFolder.size() + 1)) == ERROR_SUCCESS;
        RegCloseKey(hKey);
    }
    ~CPluginFolderScope() {
        HKEY hKey;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_WRITE, &hKey) != ERROR_SUCCESS) return;
        if (m_bHad)
            RegSetValueExA(hKey, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_strOld.c_str()),
                           static_cast<DWORD>(m_strOld.size() + 1));
        else
            RegDeleteValueA(hKey, "Path");
        RegCloseKey(hKey);
    }
    bool Set() const { return m_bSet; }

private:
    bool m_bHad = false;
    bool m_bSet = false;
    std::string m_strOld;
};

std::string DriverFolder() {
    char sz[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, sz, MAX_PATH);
    const std::string s(sz, n);
    return s.substr(0, s.rfind('\\'));
}

bool Exists(const std::string& strPath) { return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DllSearchTest : public SkivTest {
protected:
    void SetUp() override {
        SkivTest::SetUp();
        m_strPlugs = Temp().File("plugs");
        m_strPics = Temp().File("pics");
        ASSERT_TRUE(CreateDirectoryA(m_strPlugs.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(m_strPics.c_str(), nullptr));
        const std::string strBuilt = DriverFolder() + "\\plugins";
        ASSERT_TRUE(CopyFileA((strBuilt + "\\dep\\dep.spi").c_str(), (m_strPlugs + "\\dep.spi").c_str(), FALSE));
        ASSERT_TRUE(
            CopyFileA((strBuilt + "\\planted\\skivdep.dll").c_str(), (m_strPics + "\\skivdep.dll").c_str(), FALSE));
        std::vector<uint8_t> pgm = {'P', '5', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n', 0, 40, 80, 120, 160, 200};
        ASSERT_TRUE(WriteFileBytes(m_strPics + "\\pic.pgm", pgm));
    }
    std::string m_strPlugs, m_strPics;
};

TEST_F(DllSearchTest, APluginsOwnDllIsTakenNeverOnePlantedInThePicturesFolder) {
    ASSERT_TRUE(CopyFileA((DriverFolder() + "\\plugins\\dep\\skivdep.dll").c_str(),
                          (m_strPlugs + "\\skivdep.dll").c_str(), FALSE));
    CPluginFolderScope plugins(m_strPlugs);
    ASSERT_TRUE(plugins.Set());
    ASSERT_TRUE(m_skiv.Start("pic.pgm", m_strPics));
    ASSERT_TRUE(m_skiv.WaitForCaption("pic.pgm (3 x 2, 256色) - skiv"));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    EXPECT_TRUE(Exists(m_strPlugs + "\\skivdep.dll.loaded"));
    EXPECT_FALSE(Exists(m_strPics + "\\skivdep.dll.loaded")) << "the planted DLL was loaded";
}

// Without its DLL beside it the plug-in cannot be loaded, and the planted one is
// still never taken: the current folder is out of every search.
TEST_F(DllSearchTest, APluginWithoutItsDllIsNotLoadedFromThePicturesFolderEither) {
    CPluginFolderScope plugins(m_strPlugs);
    ASSERT_TRUE(plugins.Set());
    ASSERT_TRUE(m_skiv.Start("pic.pgm", m_strPics));
    CDialogWindow box;
    ASSERT_TRUE(m_skiv.WaitForMessageBox(&box));
    EXPECT_NE(box.Text().find("未対応のフォーマットです"), std::string::npos) << box.Text();
    ASSERT_TRUE(box.Press(IDOK));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    EXPECT_FALSE(Exists(m_strPics + "\\skivdep.dll.loaded")) << "the planted DLL was loaded";
}

}  // namespace
}  // namespace e2e
