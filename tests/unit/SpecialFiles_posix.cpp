// Files that are no regular files, natively: a FIFO, a folder, links to a folder
// and to nothing. The listing never offers them, and opening one as a picture
// fails with "cannot open" at once, where a FIFO without a writer would hold an
// open() for ever.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "PngFixture.h"
#include "folder/FolderNavigation.h"
#include "formats/Dib.h"
#include "formats/PngStreamCrop.h"

namespace {

using skivtest::CTempDir;

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_TRUE(skivtest::WriteWholeFile(m_dir.Path("a.bmp"), skivtest::MakeBmp(4, 3, 24)));
        ASSERT_EQ(mkfifo(m_dir.Path("y.bmp").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(m_dir.Path("z.png").c_str(), 0600), 0);
        ASSERT_TRUE(skivtest::MakeFolder(m_dir.Path("real")));
        ASSERT_EQ(symlink("real", m_dir.Path("folder.bmp").c_str()), 0);
        ASSERT_EQ(symlink("a.bmp", m_dir.Path("pic.bmp").c_str()), 0);
        ASSERT_EQ(symlink("nothing.bmp", m_dir.Path("dangling.bmp").c_str()), 0);
    }
    std::string Folder() const { return m_dir.Dir().substr(0, m_dir.Dir().size() - 1); }
    CTempDir m_dir;
};

TEST_F(SpecialFilesTest, TheListingOffersRegularFilesAndLinksToThemOnly) {
    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(Folder(), entries));
    struct Want {
        bool bFolder;
        bool bSpecial;
    };
    const std::map<std::string, Want> want = {
        {"a.bmp", {false, false}}, {"pic.bmp", {false, false}},   {"y.bmp", {false, true}},
        {"z.png", {false, true}},  {"folder.bmp", {true, false}}, {"real", {true, false}},
        {".", {true, false}},      {"..", {true, false}},         {"dangling.bmp", {false, true}},
    };
    ASSERT_EQ(entries.size(), want.size());
    for (const CFolderEntry& e : entries) {
        ASSERT_EQ(want.count(e.strName), 1u) << e.strName;
        EXPECT_EQ(e.bFolder, want.at(e.strName).bFolder) << e.strName;
        EXPECT_EQ(e.bSpecial, want.at(e.strName).bSpecial) << e.strName;
        EXPECT_EQ(e.nNameProblem, ENameProblem::kNone) << e.strName;
    }
    EXPECT_EQ(BuildNameList(entries, "*.*;"), (std::vector<std::string>{"a.bmp", "pic.bmp"}));
}

// The call runs in a child process that ends itself with 99 should the call not
// return within ten seconds: a blocked open is a failure, not a hung test run.
void ExpectPromptly(const std::function<bool()>& call, const std::string& strWhat) {
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(99);
            }).detach();
            std::_Exit(call() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << strWhat;
}

TEST_F(SpecialFilesTest, OpeningOneAsAPictureFailsAtOnce) {
    for (const char* pszName : {"y.bmp", "z.png", "folder.bmp", "real", "dangling.bmp"}) {
        const std::string strPath = m_dir.Path(pszName);
        ExpectPromptly(
            [&] {
                CDib dib;
                return dib.Load(strPath.c_str()) == kDibCannotOpen && dib.IsEmpty();
            },
            std::string("CDib::Load ") + pszName);
        ExpectPromptly(
            [&] {
                return StreamCropPng(strPath.c_str(), m_dir.Path("out.png").c_str(), 0, 0, 1, 1) ==
                       kStreamCropNotApplicable;
            },
            std::string("StreamCropPng ") + pszName);
    }
    // A link to a picture is the picture.
    CDib dib;
    EXPECT_EQ(dib.Load(m_dir.Path("pic.bmp").c_str()), kDibOk);
}

}  // namespace
