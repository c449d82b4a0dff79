// Opening and showing pictures from outside: a name on the command line, a
// file dropped on the window, the Open dialog, stepping through a folder with
// Space and Backspace, and files that cannot be read. Checks the caption with
// size and colours, the status line, the window fitted to the picture and the
// working folder written at exit.
#include "tests/e2e/Fixtures.h"

#include "res/resource.h"

#include <windows.h>

namespace e2e {
namespace {

const char kNoSelection[] = " 選択範囲なし";

std::string ParentFolder(const std::string& strPath) {
    size_t n = strPath.find_last_of('\\');
    return n == std::string::npos ? std::string() : strPath.substr(0, n);
}

// The text stored for a folder compares equal to the folder whatever the letter
// case the system gave either.
testing::AssertionResult SameFolder(const std::string& strStored, const std::string& strFolder) {
    if (lstrcmpiA(LongPath(strStored).c_str(), LongPath(strFolder).c_str()) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "folder \"" << strStored << "\", expected \"" << strFolder << "\"";
}

SIZE ClientSize(HWND hWnd) {
    RECT rc = {};
    GetClientRect(hWnd, &rc);
    return SIZE{rc.right, rc.bottom};
}

class OpenShowTest : public SkivTest {
protected:
    // Rests the pointer inside the view where it will be after the next start,
    // so that no move over the picture and no return of the idle text replaces
    // the selection status that a freshly shown picture puts up: the main
    // window opens at the same place each time and the fitting keeps its
    // top-left corner.
    void RestPointerInView(const std::string& strFolder) {
        ASSERT_TRUE(m_skiv.Start("", strFolder));
        ASSERT_TRUE(m_skiv.MouseMove(POINT{3, 3}));
        ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    }
};

TEST_F(OpenShowTest, PngNamedOnTheCommandLineIsShownInAFittedWindow) {
    // A name relative to the folder skiv starts in; the picture's own folder
    // becomes the working folder.
    ASSERT_TRUE(CreateDirectoryA(Temp().File("shots").c_str(), nullptr));
    ASSERT_TRUE(WritePng24(Temp(), "shots\\pic.png", 480, 240));
    RestPointerInView(Temp().Path());

    ASSERT_TRUE(m_skiv.Start("shots\\pic.png", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("pic.png (480 x 240, 24ビットカラー) - skiv"));
    EXPECT_TRUE(m_skiv.WaitForStatusText(kNoSelection));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    // One screen pixel per picture pixel: the view's client area is the picture,
    // with no room taken by scroll bars.
    SIZE size = ClientSize(m_skiv.View());
    EXPECT_EQ(size.cx, 480);
    EXPECT_EQ(size.cy, 240);
    EXPECT_FALSE(IsZoomed(m_skiv.Frame()));
    // A picture with a selection-less document: Save and Save As are off, the
    // folder steps are on.
    EXPECT_FALSE(m_skiv.MenuItem(ID_FILE_SAVE).m_bEnabled);
    EXPECT_FALSE(m_skiv.MenuItem(ID_FILE_SAVE_AS).m_bEnabled);
    EXPECT_TRUE(m_skiv.MenuItem(ID_FILE_NEXT).m_bEnabled);
    EXPECT_TRUE(m_skiv.MenuItem(ID_FILE_PREV).m_bEnabled);

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strFolder;
    ASSERT_TRUE(GetSetting("CurrentDirectory", &strFolder));
    EXPECT_TRUE(SameFolder(strFolder, Temp().File("shots")));
}

TEST_F(OpenShowTest, RelativeNameMeansTheStartFolderAlsoWithAStoredWorkingFolder) {
    // The stored working folder is made current at start-up; the name typed in
    // the console still means the folder skiv was started in.
    ASSERT_TRUE(CreateDirectoryA(Temp().File("elsewhere").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Temp().File("shots").c_str(), nullptr));
    ASSERT_TRUE(WritePng24(Temp(), "shots\\pic.png", 64, 48));
    ASSERT_TRUE(SetSetting("CurrentDirectory", Temp().File("elsewhere")));

    ASSERT_TRUE(m_skiv.Start("shots\\pic.png", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("pic.png (64 x 48, 24ビットカラー) - skiv"));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(OpenShowTest, NarrowPictureGetsTheMinimumWindowWidth) {
    ASSERT_TRUE(Temp().Write("narrow.bmp", MakeBmp(64, 32, 4)));
    ASSERT_TRUE(m_skiv.Start("narrow.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("narrow.bmp (64 x 32, 16色) - skiv"));
    RECT rcFrame;
    GetWindowRect(m_skiv.Frame(), &rcFrame);
    EXPECT_EQ(rcFrame.right - rcFrame.left, 430);
    EXPECT_EQ(ClientSize(m_skiv.View()).cy, 32);
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(OpenShowTest, EightBitBmpChosenInTheOpenDialog) {
    // The picture lies in a folder other than the one skiv starts in: the
    // Open dialog's folder becomes the working folder.
    const std::string strPics = Temp().File("pics");
    ASSERT_TRUE(CreateDirectoryA(strPics.c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("pics\\eight.bmp", MakeBmp(500, 200, 8)));
    RestPointerInView(Temp().Path());

    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    ASSERT_TRUE(OpenByDialog(m_skiv, strPics + "\\eight.bmp"));
    ASSERT_TRUE(m_skiv.WaitForCaption("eight.bmp (500 x 200, 256色) - skiv"));
    EXPECT_TRUE(m_skiv.WaitForStatusText(kNoSelection));
    SIZE size = ClientSize(m_skiv.View());
    EXPECT_EQ(size.cx, 500);
    EXPECT_EQ(size.cy, 200);

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strFolder;
    ASSERT_TRUE(GetSetting("CurrentDirectory", &strFolder));
    EXPECT_TRUE(SameFolder(strFolder, strPics));
    DWORD dwIndex = 0;
    ASSERT_TRUE(GetSetting("LoadFilterIndex", &dwIndex));
    EXPECT_EQ(dwIndex, 1u);
}

// The whole path typed into the dialog: the dialog does not move the current
// folder then, but the file's folder is the working folder all the same, so
// Space goes on in it rather than in the folder skiv started in.
TEST_F(OpenShowTest, FullPathTypedInTheOpenDialogMakesItsFolderTheWorkingFolder) {
    const std::string strPics = Temp().File("pics");
    ASSERT_TRUE(CreateDirectoryA(strPics.c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("pics\\a.bmp", MakeBmp(40, 30, 8)));
    ASSERT_TRUE(Temp().Write("pics\\b.bmp", MakeBmp(41, 31, 8)));
    ASSERT_TRUE(Temp().Write("start.bmp", MakeBmp(42, 32, 8)));

    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    ASSERT_TRUE(OpenByDialog(m_skiv, strPics + "\\a.bmp", true));
    ASSERT_TRUE(m_skiv.WaitForCaption("a.bmp (40 x 30, 256色) - skiv"));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    ASSERT_TRUE(m_skiv.WaitForCaption("b.bmp (41 x 31, 256色) - skiv"));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strFolder;
    ASSERT_TRUE(GetSetting("CurrentDirectory", &strFolder));
    EXPECT_TRUE(SameFolder(strFolder, strPics));
}

TEST_F(OpenShowTest, OneBitBmpDroppedOnTheWindow) {
    const std::string strDrop = Temp().File("drop");
    ASSERT_TRUE(CreateDirectoryA(strDrop.c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("drop\\one.bmp", MakeBmp(450, 120, 1)));
    ASSERT_TRUE(Temp().Write("drop\\two.bmp", MakeBmp(20, 20, 8)));
    RestPointerInView(Temp().Path());

    ASSERT_TRUE(m_skiv.Start("", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    // Two files at once are ignored: once skiv has gone idle after the drop,
    // nothing has changed.
    ASSERT_TRUE(m_skiv.DropFiles({strDrop + "\\one.bmp", strDrop + "\\two.bmp"}));
    ASSERT_TRUE(m_skiv.WaitForIdle());
    EXPECT_EQ(m_skiv.Caption(), "Untitled - skiv");
    EXPECT_TRUE(m_skiv.ExpectNoDialog());

    ASSERT_TRUE(m_skiv.DropFiles({strDrop + "\\one.bmp"}));
    ASSERT_TRUE(m_skiv.WaitForCaption("one.bmp (450 x 120, 2色) - skiv"));
    EXPECT_TRUE(m_skiv.WaitForStatusText(kNoSelection));
    SIZE size = ClientSize(m_skiv.View());
    EXPECT_EQ(size.cx, 450);
    EXPECT_EQ(size.cy, 120);

    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strFolder;
    ASSERT_TRUE(GetSetting("CurrentDirectory", &strFolder));
    EXPECT_TRUE(SameFolder(strFolder, strDrop));
}

// An OK/Cancel box of the folder steps: its text, the information icon and
// both buttons.
testing::AssertionResult WaitForStepQuestion(const CSkiv& skiv, const std::string& strText, CDialogWindow* pBox) {
    testing::AssertionResult r = skiv.WaitForMessageBox(pBox);
    if (!r) return r;
    if (pBox->Text() != strText)
        return testing::AssertionFailure() << "question \"" << pBox->Text() << "\", expected \"" << strText << "\"";
    if (!pBox->HasItem(IDOK) || !pBox->HasItem(IDCANCEL))
        return testing::AssertionFailure() << "the question \"" << strText << "\" lacks OK or Cancel";
    if (pBox->Icon() != EIcon::kInformation)
        return testing::AssertionFailure() << "the question \"" << strText << "\" has no information icon";
    return testing::AssertionSuccess();
}

TEST_F(OpenShowTest, SpaceAndBackspaceStepThroughTheFolderInNameOrder) {
    // Sizes differ so that each caption names its file; notes.txt and the
    // folder d.bmp are no pictures of the first Open entry.
    ASSERT_TRUE(CreateDirectoryA(Temp().File("series").c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("series\\a.bmp", MakeBmp(40, 30, 8)));
    ASSERT_TRUE(Temp().Write("series\\B.bmp", MakeBmp(41, 31, 24)));
    ASSERT_TRUE(WritePng24(Temp(), "series\\c.png", 42, 32));
    ASSERT_TRUE(Temp().Write("series\\notes.txt", {'n', 'o'}));
    ASSERT_TRUE(CreateDirectoryA(Temp().File("series\\d.bmp").c_str(), nullptr));
    const std::string kA = "a.bmp (40 x 30, 256色) - skiv";
    const std::string kB = "B.bmp (41 x 31, 24ビットカラー) - skiv";
    const std::string kC = "c.png (42 x 32, 24ビットカラー) - skiv";

    ASSERT_TRUE(m_skiv.Start("series\\a.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption(kA));
    // Each step waits until skiv has gone idle: a key that arrives before
    // that is swallowed by design (a held key takes one step per read).
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    ASSERT_TRUE(m_skiv.WaitForCaption(kB));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    ASSERT_TRUE(m_skiv.WaitForCaption(kC));
    ASSERT_TRUE(WaitForIdle(m_skiv));

    // Past the last name: Cancel stays on c.png, OK goes round to a.bmp.
    const std::string kNoNext = "次のファイルはありません\nディレクトリの先頭に移動します";
    CDialogWindow box;
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    ASSERT_TRUE(WaitForStepQuestion(m_skiv, kNoNext, &box));
    ASSERT_TRUE(box.Press(IDCANCEL));
    ASSERT_TRUE(box.WaitForClose());
    EXPECT_EQ(m_skiv.Caption(), kC);
    ASSERT_TRUE(WaitForIdle(m_skiv));
    EXPECT_EQ(m_skiv.Caption(), kC);
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    ASSERT_TRUE(WaitForStepQuestion(m_skiv, kNoNext, &box));
    ASSERT_TRUE(box.Press(IDOK));
    ASSERT_TRUE(m_skiv.WaitForCaption(kA));
    ASSERT_TRUE(WaitForIdle(m_skiv));

    // Before the first name: OK goes round to the last.
    ASSERT_TRUE(m_skiv.PressKey(VK_BACK));
    ASSERT_TRUE(WaitForStepQuestion(m_skiv, "前のファイルはありません\nディレクトリの最後に移動します", &box));
    ASSERT_TRUE(box.Press(IDOK));
    ASSERT_TRUE(m_skiv.WaitForCaption(kC));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_BACK));
    ASSERT_TRUE(m_skiv.WaitForCaption(kB));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

// The idle wait the steps rely on: it returns only after a command posted
// before it has been carried out, also while the idle text shows already.
TEST_F(OpenShowTest, IdleWaitReturnsAfterAPostedStepIsDone) {
    ASSERT_TRUE(CreateDirectoryA(Temp().File("series").c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("series\\a.bmp", MakeBmp(40, 30, 8)));
    ASSERT_TRUE(Temp().Write("series\\b.bmp", MakeBmp(800, 600, 24)));
    ASSERT_TRUE(m_skiv.Start("series\\a.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("a.bmp (40 x 30, 256色) - skiv"));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.WaitForStatusText(kIdleText));
    ASSERT_TRUE(m_skiv.Command(ID_FILE_NEXT));
    ASSERT_TRUE(m_skiv.WaitForIdle());
    EXPECT_EQ(m_skiv.Caption(), "b.bmp (800 x 600, 24ビットカラー) - skiv");
    ASSERT_TRUE(m_skiv.Command(ID_FILE_PREV));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    EXPECT_EQ(m_skiv.Caption(), "a.bmp (40 x 30, 256色) - skiv");
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

TEST_F(OpenShowTest, UnreadableFileOnTheCommandLineGivesPathAndMessage) {
    ASSERT_TRUE(Temp().Write("broken.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
    ASSERT_TRUE(m_skiv.Start("broken.bmp", Temp().Path()));
    CDialogWindow box;
    ASSERT_TRUE(m_skiv.WaitForMessageBox(&box));
    EXPECT_EQ(box.Text(), LongPath(Temp().File("broken.bmp")) + "\n\n未対応のフォーマットです");
    EXPECT_TRUE(box.HasItem(IDOK));
    EXPECT_FALSE(box.HasItem(IDCANCEL));
    EXPECT_EQ(box.Icon(), EIcon::kWarning);
    ASSERT_TRUE(box.Press(IDOK));
    ASSERT_TRUE(box.WaitForClose());
    EXPECT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    EXPECT_TRUE(m_skiv.WaitForStatusText(kIdleText));
    EXPECT_FALSE(m_skiv.MenuItem(ID_FILE_SAVE).m_bEnabled);
    EXPECT_FALSE(m_skiv.MenuItem(ID_FILE_SAVE_AS).m_bEnabled);
    EXPECT_TRUE(m_skiv.IsRunning());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

// A step onto a file that cannot be read shows its message and leaves the
// window untitled, but records the path, so the next step goes on from there.
TEST_F(OpenShowTest, StepPassesOverAnUnreadableFile) {
    ASSERT_TRUE(CreateDirectoryA(Temp().File("series").c_str(), nullptr));
    ASSERT_TRUE(Temp().Write("series\\a.bmp", MakeBmp(40, 30, 8)));
    std::vector<uint8_t> cut = MakeBmp(41, 31, 8);
    cut.resize(cut.size() / 2);  // the pixels end half-way
    ASSERT_TRUE(Temp().Write("series\\b.bmp", cut));
    ASSERT_TRUE(Temp().Write("series\\c.bmp", MakeBmp(42, 32, 1)));

    ASSERT_TRUE(m_skiv.Start("series\\a.bmp", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("a.bmp (40 x 30, 256色) - skiv"));
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    CDialogWindow box;
    ASSERT_TRUE(m_skiv.WaitForMessageBox(&box));
    const std::string strText = box.Text();
    const std::string strHead = LongPath(Temp().File("series")) + "\\b.bmp\n\n";
    EXPECT_EQ(strText.substr(0, strHead.size()), strHead) << strText;
    EXPECT_GT(strText.size(), strHead.size()) << "no message after the path";
    ASSERT_TRUE(box.Press(IDOK));
    ASSERT_TRUE(box.WaitForClose());
    ASSERT_TRUE(m_skiv.WaitForCaption("Untitled - skiv"));
    // One key once skiv is idle takes one step, though nothing is on display.
    ASSERT_TRUE(WaitForIdle(m_skiv));
    ASSERT_TRUE(m_skiv.PressKey(VK_SPACE));
    const std::string kC = "c.bmp (42 x 32, 2色) - skiv";
    ASSERT_TRUE(m_skiv.WaitForCaption(kC));
    EXPECT_TRUE(m_skiv.ExpectNoDialog());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

}  // namespace
}  // namespace e2e
