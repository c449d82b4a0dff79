// The document made with nothing of the application's: settings of its own, a
// host that records what it is told and scripted prompts, with no application
// object, frame or view in the process. What the batch run and the tests need:
// reading, the status texts, the carry-over and the folder setting come from what
// was given, and the questions go to the prompts given, not to whatever is
// installed.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "document/BMPSkivDoc.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/App.h"
#include "ui/ScriptedPrompts.h"

namespace {

class CRecordingHost : public IDocumentHost {
public:
    void SetStatusText(const char* pszText) override { m_texts.push_back(pszText ? pszText : "<idle>"); }
    void RunPendingMessages() override { ++m_nPumps; }
    bool TakeIdleNote() override {
        const bool b = m_bIdle;
        m_bIdle = false;
        return b;
    }
    std::vector<std::string> m_texts;
    int m_nPumps = 0;
    bool m_bIdle = false;
};

bool WriteBmp(const std::string& strPath, int32_t w, int32_t h) {
    CDib dib;
    skivtest::MakeDib(dib, 8, w, h);
    return dib.SaveBmp(strPath.c_str(), 0, 0, w, h) == kDibOk;
}

std::string FullPath(const std::string& strPath) {
    char sz[MAX_PATH + 1] = "";
    const DWORD n = ::GetFullPathNameA(strPath.c_str(), sizeof(sz), sz, nullptr);
    return n > 0 && n < sizeof(sz) ? std::string(sz, n) : strPath;
}

class DocumentAloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_EQ(UiGetApp(), nullptr);
        m_strFolder = FullPath(m_dir.Dir());
        while (!m_strFolder.empty() && m_strFolder.back() == '\\') m_strFolder.pop_back();
        char sz[MAX_PATH + 1] = "";
        ::GetCurrentDirectoryA(sizeof(sz), sz);
        m_strStartFolder = sz;
        // Anything that still asked through the installed prompts would land here.
        m_pPrevious = UiSetPrompts(&m_installed);
        m_settings.m_nLoadFilterIndex = 1;
        ASSERT_TRUE(m_doc.OnNewDocument());
        m_host.m_texts.clear();
    }
    void TearDown() override {
        UiSetPrompts(m_pPrevious);
        ::SetCurrentDirectoryA(m_strStartFolder.c_str());
        EXPECT_TRUE(m_installed.m_records.empty());
    }
    std::string P(const std::string& strName) const { return m_strFolder + "\\" + strName; }

    skivtest::CTempDir m_dir;
    std::string m_strFolder;
    std::string m_strStartFolder;
    CSettings m_settings;
    CRecordingHost m_host;
    CScriptedPrompts m_prompts;
    CScriptedPrompts m_installed;
    IPrompts* m_pPrevious = nullptr;
    CBMPSkivDoc m_doc{m_settings, m_host, m_prompts};
};

TEST_F(DocumentAloneTest, ReadsThroughTheHostAndTracksTheFolderInTheGivenSettings) {
    ASSERT_TRUE(WriteBmp(P("a.bmp"), 6, 4));
    ASSERT_TRUE(m_doc.LoadPicture(P("a.bmp").c_str(), TRUE));
    EXPECT_EQ(m_doc.m_picture.Width(), 6);
    ASSERT_EQ(m_host.m_texts.size(), 1u);
    EXPECT_EQ(m_host.m_texts[0], " 読込み中 : " + P("a.bmp"));
    EXPECT_EQ(m_host.m_nPumps, 1);
    EXPECT_EQ(std::string(m_settings.m_szCurrentDirectory), m_strFolder);

    m_doc.ShowSelectionStatus();
    EXPECT_EQ(m_host.m_texts.back(), " 選択範囲なし");
}

TEST_F(DocumentAloneTest, CarryOverFollowsTheGivenSettings) {
    ASSERT_TRUE(WriteBmp(P("a.bmp"), 6, 4));
    ASSERT_TRUE(WriteBmp(P("b.bmp"), 6, 4));
    for (int bCarry : {0, 1}) {
        m_settings.m_bEnclosureSuccession = bCarry;
        ASSERT_TRUE(m_doc.LoadPicture(P("a.bmp").c_str(), FALSE));
        ASSERT_TRUE(m_doc.SetSelection(CRect(1, 1, 3, 3)));
        ASSERT_TRUE(m_doc.LoadPicture(P("b.bmp").c_str(), FALSE));
        EXPECT_EQ(m_doc.m_bSelected != 0, bCarry != 0) << bCarry;
    }
}

TEST_F(DocumentAloneTest, AFailedReadAsksTheGivenPromptsAndPutsTheIdleTextBack) {
    ASSERT_TRUE(skivtest::WriteWholeFile(P("bad.bmp"), {'h', 'e', 'l', 'l', 'o'}));
    EXPECT_FALSE(m_doc.LoadPicture(P("bad.bmp").c_str(), FALSE));
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText.rfind(P("bad.bmp") + "\n\n", 0), 0u);
    EXPECT_EQ(m_host.m_texts.back(), "<idle>");
    EXPECT_EQ(m_doc.GetTitle(), "Untitled");
}

TEST_F(DocumentAloneTest, FolderStepsWaitForTheHostsIdleNote) {
    ASSERT_TRUE(WriteBmp(P("a.bmp"), 6, 4));
    ASSERT_TRUE(WriteBmp(P("b.bmp"), 5, 3));
    ASSERT_TRUE(m_doc.LoadPicture(P("a.bmp").c_str(), TRUE));
    m_doc.SetPathName(P("a.bmp").c_str(), false);

    m_host.m_bIdle = false;
    m_doc.OnFileNext();
    EXPECT_EQ(m_doc.m_picture.Width(), 6);

    m_host.m_bIdle = true;
    m_doc.OnFileNext();
    EXPECT_EQ(m_doc.m_picture.Width(), 5);
    EXPECT_EQ(m_doc.GetPathName(), P("b.bmp"));
    EXPECT_FALSE(m_host.m_bIdle);
    // The note was taken: a repeat queued behind the read does nothing.
    m_doc.OnFilePrev();
    EXPECT_EQ(m_doc.GetPathName(), P("b.bmp"));
}

}  // namespace
