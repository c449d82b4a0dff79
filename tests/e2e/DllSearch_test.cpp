// Where skiv.exe looks for the DLLs a plug-in imports: the test plug-in dep
// imports skivdep.dll, which lies beside it; a DLL of that name is planted in the
// picture's folder, which skiv makes current. Each copy notes its loading
// beside itself (tests/plugins/PluginDep.c).
#include <windows.h>

#include "Driver.h"
#include "tests/unit/TestPlugins.h"

namespace e2e {
namespace {

bool Exists(const std::string& strPath) { return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DllSearchTest : public SkivTest {
protected:
    void SetUp() override {
        SkivTest::SetUp();
        m_strPlugs = Temp().File("plugs");
        m_strPics = Temp().File("pics");
        ASSERT_TRUE(CreateDirectoryA(m_strPlugs.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(m_strPics.c_str(), nullptr));
        const std::string strBuilt = skivtest::TestPluginFolder();
        ASSERT_TRUE(CopyFileA((strBuilt + "\\dep\\dep.spi").c_str(), (m_strPlugs + "\\dep.spi").c_str(), FALSE));
        ASSERT_TRUE(
            CopyFileA((strBuilt + "\\planted\\skivdep.dll").c_str(), (m_strPics + "\\skivdep.dll").c_str(), FALSE));
        std::vector<uint8_t> pgm = {'P', '5', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n', 0, 40, 80, 120, 160, 200};
        ASSERT_TRUE(WriteFileBytes(m_strPics + "\\pic.pgm", pgm));
    }
    std::string m_strPlugs, m_strPics;
    skivtest::CPluginFolderValue m_plugins;
};

TEST_F(DllSearchTest, APluginsOwnDllIsTakenNeverOnePlantedInThePicturesFolder) {
    ASSERT_TRUE(CopyFileA((skivtest::TestPluginFolder() + "\\dep\\skivdep.dll").c_str(),
                          (m_strPlugs + "\\skivdep.dll").c_str(), FALSE));
    ASSERT_TRUE(m_plugins.Set(m_strPlugs));
    ASSERT_TRUE(m_skiv.Start("pic.pgm", m_strPics));
    ASSERT_TRUE(m_skiv.WaitForCaption("pic.pgm (3 x 2, 256色) - skiv"));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    EXPECT_TRUE(Exists(m_strPlugs + "\\skivdep.dll.loaded"));
    EXPECT_FALSE(Exists(m_strPics + "\\skivdep.dll.loaded")) << "the planted DLL was loaded";
}

// Without its DLL beside it the plug-in cannot be loaded, and the planted one is
// still never taken: the current folder is out of every search.
TEST_F(DllSearchTest, APluginWithoutItsDllIsNotLoadedFromThePicturesFolderEither) {
    ASSERT_TRUE(m_plugins.Set(m_strPlugs));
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
