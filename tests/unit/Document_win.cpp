// The document in-process: the real main frame, document and view made by the
// single-document template, prompts answered by a script. Opening, the reading
// notice and its message pumping, the title, the selection status, Save and Save
// As with their questions, folders and reopening, failed writes that leave the
// old file as it was, next and previous file with the wrap-around questions, and
// Shift-JIS names whose trail byte is "\".
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "InProcessShell.h"
#include "app/BMPSkivApp.h"
#include "app/MainFrame.h"
#include "document/BMPSkivDoc.h"
#include "folder/FolderNavigation.h"
#include "document/SaveAsName.h"
#include "formats/SusiePlugin.h"
#include "res/resource.h"
#include "ui/ScriptedPrompts.h"
#include "ui/Strings.h"
#include "view/BMPSkivView.h"

namespace {

using skivtest::DrainQueue;

// In code page 932 each of these is one character of two bytes whose second byte, 0x5C, is also
// the code of the backslash. Code that looks for the last backslash byte by byte would cut such a
// name in the middle.
#define HYO "\x95\x5C"  // 表
#define SO "\x83\x5C"   // ソ
#define NO "\x94\x5C"   // 能

// The status line's idle text, which the frame shows after SetStatusText(nullptr).
const char kReady[] = "ﾚﾃﾞｨ";

// Counts the updates the document asks for, and what it looked like then.
class CCountingView : public CBMPSkivView {
public:
    using CBMPSkivView::CBMPSkivView;
    // Counts first and then passes the call on, so the view under test still behaves as the real
    // one. The hint is kept because a test checks which one the document sent.
    void OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint) override {
        ++m_nUpdates;
        m_hints.push_back(lHint);
        CBMPSkivView::OnUpdate(pSender, lHint, pHint);
    }
    int m_nUpdates = 0;
    std::vector<LPARAM> m_hints;
};

// A window that notes when a posted message reached it: the reading routine must
// let it through after freeing the old picture and before reading the new one.
constexpr UINT kProbeMessage = WM_APP + 17;
// Filled in by ProbeProc while the document is reading. A window procedure takes no context of the
// test's here, so the state is global, and the test must reset it and set both pointers before
// posting. The pointers are borrowed.
struct CProbeState {
    int nSeen = 0;
    bool bPictureEmptyThen = false;
    std::string strStatusThen;
    CBMPSkivDoc* pDoc = nullptr;
    CMainFrame* pFrame = nullptr;
} g_probe;

// Takes its snapshot at the moment the message arrives, as the picture and the status text will
// have changed by the time the reading routine returns. Other messages must go to DefWindowProcA,
// or the creation of the window itself would fail.
LRESULT CALLBACK ProbeProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == kProbeMessage) {
        ++g_probe.nSeen;
        g_probe.bPictureEmptyThen = g_probe.pDoc && g_probe.pDoc->m_picture.IsEmpty();
        g_probe.strStatusThen = g_probe.pFrame ? g_probe.pFrame->m_strStatusText : "";
        return 0;
    }
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

std::string FullPath(const std::string& strPath) {
    char sz[MAX_PATH];
    DWORD n = ::GetFullPathNameA(strPath.c_str(), MAX_PATH, sz, nullptr);
    // When the buffer is too small, the function returns the size it needs instead of the length,
    // so n has to be below MAX_PATH too. In both failures the path comes back as it was given.
    return n > 0 && n < MAX_PATH ? std::string(sz, n) : strPath;
}

std::string CurrentFolder() {
    // Preset to an empty string, so that a failed call yields an empty folder and not stray bytes.
    char sz[MAX_PATH + 1] = "";
    ::GetCurrentDirectoryA(sizeof(sz), sz);
    return sz;
}

std::vector<uint8_t> Bytes(const std::string& strPath) {
    std::vector<uint8_t> v;
    skivtest::ReadWholeFile(strPath, v);
    return v;
}

// The value a fixture picture holds at (x, y) (index at 8 bits, grey at 24).
uint32_t PatternValue(int32_t x, int32_t y, uint32_t nSeed) { return (x * 7 + y * 13 + nSeed * 29) & 0xFF; }

// Fills the picture with values that depend on the position, so a crop taken from the wrong place
// is noticed. Pixel (2, 1) with seed 0 gives 14 + 13 = 27: kept as 27 at 8 bits, cut to 11 at 4
// bits and to 1 at 1 bit.
void MakePatternDib(CDib& dib, int32_t nBits, int32_t w, int32_t h, uint32_t nSeed) {
    skivtest::MakeDib(dib, nBits, w, h);
    const uint32_t nMask = nBits >= 8 ? 0xFF : (1u << nBits) - 1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) skivtest::SetValue(dib, x, y, PatternValue(x, y, nSeed) & nMask);
}

// A picture file of the given depth and size, as BMP or PNG.
bool WritePicture(const std::string& strPath, int32_t nBits, int32_t w, int32_t h, bool bPng = false,
                  uint32_t nSeed = 0) {
    // Saves the whole picture: the right and bottom edges passed to the save functions lie one
    // past the last pixel, so (0, 0, w, h) covers it all.
    CDib dib;
    MakePatternDib(dib, nBits, w, h, nSeed);
    int32_t n = bPng ? dib.SavePng(strPath.c_str(), 0, 0, w, h) : dib.SaveBmp(strPath.c_str(), 0, 0, w, h);
    return n == kDibOk;
}

// The suite's application, telling a test each time an idle pass ends (OnIdle
// says it wants no more), for the tests that run the real message loop.
class CIdleWatchApp : public CBMPSkivApp {
public:
    // The callback runs after the base class has finished its own idle work, so a test called from
    // here sees the tool bar already brought up to date.
    BOOL OnIdle(LONG lCount) override {
        const BOOL bMore = CBMPSkivApp::OnIdle(lCount);
        if (!bMore && m_onIdleEnd) m_onIdleEnd();
        return bMore;
    }
    // May be empty. A test's lambda captures its local variables, so the test has to clear this
    // before it returns, as the application outlives it.
    std::function<void()> m_onIdleEnd;
};

// One application with its frame, document and view serves a whole suite: under
// Wine without a window manager every closing top-level window waits two seconds,
// and the view shows the frame as soon as it fits it to a picture. Each test starts
// from fresh settings and a new, empty document.
class DocumentTest : public ::testing::Test {
protected:
    // Suites built on the derived fixtures share the same static pointer. Each one ends by
    // destroying the application, and the next SetUp finds the pointer empty and makes a new one.
    // The messages left by the closing windows are drained afterwards.
    static void TearDownTestSuite() {
        s_pApp.reset();
        DrainQueue();
    }
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_strBase = FullPath(m_dir.Dir());
        if (m_strBase.back() != '\\') m_strBase += '\\';
        m_strStartFolder = CurrentFolder();
        // Besides old records and answers, this drops an m_onPrompt lambda of the previous test,
        // which would refer to variables that no longer exist. It has to come before anything
        // below can ask a question.
        s_prompts = CScriptedPrompts();
        m_pPrevPrompts = UiSetPrompts(&m_prompts);
        // The application is also rebuilt when an earlier test has closed the frame window, as
        // every later step needs a live one.
        if (!s_pApp || !s_pApp->GetMainFrame() || !s_pApp->GetMainFrame()->m_hWnd) {
            // The old application is destroyed before the new one is constructed. Passing the new
            // object straight to reset would have both alive for a moment.
            s_pApp.reset();
            s_pApp.reset(new CIdleWatchApp);
            s_pApp->m_bQuitOnMainClose = false;
            s_pApp->Enable3dControlsStatic();
            s_pApp->m_bToolBar = 1;
            s_pApp->m_bStatusBar = 1;
            // The view class named here is the counting one, which the dynamic_cast at the end of
            // SetUp relies on. The prompts are passed by reference once for the life of the
            // application, hence the static object.
            s_pApp->AddDocTemplate(MakeSkivDocTemplate<CMainFrame, CCountingView>(*s_pApp, *s_pApp, s_prompts));
            ASSERT_NE(s_pApp->GetDocTemplate()->OpenDocumentFile(nullptr, false), nullptr);
        }
        m_pApp = s_pApp.get();
        // Assigns to the CSettings part of the application alone: the settings return to their
        // defaults while the windows and the document stay.
        static_cast<CSettings&>(*m_pApp) = CSettings();
        m_pApp->m_nLoadFilterIndex = 1;
        m_pApp->m_nSaveFilterIndex = 1;
        m_pApp->m_bToolBar = 1;
        m_pApp->m_bStatusBar = 1;
        m_pApp->m_bIdleReached = FALSE;
        // Comes after the settings, because starting a new document reads them: it checks the load
        // filter index, for one. The document pointer is fetched after this call.
        m_pApp->OnFileNew();
        m_pDoc = m_pApp->GetDocument();
        ASSERT_NE(m_pDoc, nullptr);
        // The next test must not find a selection or a picture size of the previous one, as
        // carry-over would compare against them.
        m_pDoc->ClearSelection();
        m_pDoc->m_rcImage = CRect();
        m_pDoc->m_rcSelection = CRect();
        m_pFrame = m_pApp->GetMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        m_pFrame->SetStatusText(nullptr);
        m_pView = dynamic_cast<CCountingView*>(m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
        // Late messages of the start are handled before the counters go to zero, so that a test
        // counts its own updates alone.
        DrainQueue();
        m_pView->m_nUpdates = 0;
        m_pView->m_hints.clear();
    }
    // The current folder is moved back out of the temporary folder here, before m_dir is
    // destroyed: Windows does not remove a folder that is the current one of a process.
    void TearDown() override {
        DrainQueue();
        UiSetPrompts(m_pPrevPrompts);
        ::SetCurrentDirectoryA(m_strStartFolder.c_str());
    }

    std::string P(const std::string& strName) const { return m_strBase + strName; }
    // The temporary folder without its final backslash, the form in which the folder settings and
    // the current folder are compared.
    std::string Folder() const { return m_strBase.substr(0, m_strBase.size() - 1); }

    // Opens a file the way a dropped file is opened (folder tracking, path, title).
    bool Open(const std::string& strPath) {
        // LoadPicture leaves the path, and with it the title, to its caller, so both are set here
        // after a successful read. On failure the old path stays.
        if (!m_pDoc->LoadPicture(strPath.c_str(), TRUE)) return false;
        m_pDoc->SetPathName(strPath.c_str(), false);
        m_pDoc->UpdateAllViews(nullptr);
        return true;
    }
    // The right and bottom edges lie outside the selection. A failed assertion leaves this helper,
    // not the test that called it.
    void Select(int32_t l, int32_t t, int32_t r, int32_t b) { ASSERT_TRUE(m_pDoc->SetSelection(CRect(l, t, r, b))); }
    // Sent rather than posted, so the command has run to its end, prompts included, when the call
    // returns.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }
    bool Enabled(UINT nID) { return m_pFrame->IsCommandEnabled(nID); }
    // Next/previous after the application went idle.
    void Step(UINT nID) {
        // A step is taken once per idle time and uses up this flag. Tests here do not run the
        // message loop, so the flag is set by hand; without it the command would do nothing.
        m_pApp->m_bIdleReached = TRUE;
        Command(nID);
    }
    // Splits the path with the double-byte aware helper, as a plain search for the backslash would
    // fail on the Shift-JIS names.
    std::string Name() const { return MbcsFileNamePart(m_pDoc->GetPathName()); }
    std::string LastText() const { return m_prompts.m_records.empty() ? "" : m_prompts.m_records.back().strText; }
    size_t Asked() const { return m_prompts.m_records.size(); }
    std::string Caption() const { return m_pFrame->GetWindowText(); }

    skivtest::CTempDir m_dir;
    std::string m_strBase;  // the temporary folder, full path with a final "\"
    std::string m_strStartFolder;
    // The document and view keep the prompts they were made with for the whole
    // suite: one scripted object, emptied for each test.
    static CScriptedPrompts s_prompts;
    // Another name for the static object, so tests write m_prompts and reach the very prompts the
    // document was made with.
    CScriptedPrompts& m_prompts = s_prompts;
    IPrompts* m_pPrevPrompts = nullptr;
    static std::unique_ptr<CBMPSkivApp> s_pApp;
    CBMPSkivApp* m_pApp = nullptr;
    CBMPSkivDoc* m_pDoc = nullptr;
    CMainFrame* m_pFrame = nullptr;
    CCountingView* m_pView = nullptr;
};
std::unique_ptr<CBMPSkivApp> DocumentTest::s_pApp;
CScriptedPrompts DocumentTest::s_prompts;

// ------------------------------------------------------------------ start, filter

TEST_F(DocumentTest, StartsEmptyWithTheBuiltInFilter) {
    // The entries count from 1: all pictures, BMP, PNG, all files. The tests that set
    // m_nLoadFilterIndex depend on this order.
    EXPECT_EQ(m_pDoc->m_strOpenFilter,
              "すべての画像ファイル|*.bmp;*.png|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|(*.*) すべてのファイル|*.*||");
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_EQ(Caption(), "Untitled - skiv");
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_TRUE(m_pDoc->GetPathName().empty());
    EXPECT_TRUE(Enabled(ID_FILE_OPEN));
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_BATCH, ID_FILE_NEXT, ID_FILE_PREV})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(DocumentTest, NewDocumentKeepsOnlyALoadFilterIndexThatExists) {
    // The built-in filter has four entries, so 4 is the last index that is kept, and 5 falls back
    // to 1.
    const struct { int nStored, nAfter; } cases[] = {{4, 4}, {5, 1}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        m_pApp->m_nLoadFilterIndex = c.nStored;
        m_pApp->OnFileNew();
        EXPECT_EQ(m_pApp->m_nLoadFilterIndex, c.nAfter) << c.nStored;
    }
}

// A new, empty document has no selection: nothing that acts on one is enabled or
// acts, the status line drops the old selection's text, and carry-over finds
// nothing to carry to the next picture of the same size.
TEST_F(DocumentTest, NewDocumentHasNoSelection) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 3, 2);
    // Puts the selection's text on the status line first, so that the later check for the idle
    // text proves it was taken away.
    m_pDoc->ShowSelectionStatus();
    ASSERT_TRUE(Enabled(ID_FILE_SAVE_AS));
    m_pApp->OnFileNew();
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_TRUE(m_pDoc->GetPathName().empty());
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcImage, CRect());
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect());
    EXPECT_EQ(m_pFrame->m_strStatusText, kReady);
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_BATCH, ID_VIEW_INSIDE, ID_VIEW_OUTSIDE,
                    ID_EDIT_CLEAR_SELECTION, ID_MOVE_RIGHT, ID_MOVE_UP, ID_RESIZE_LEFT, ID_RESIZE_DOWN})
        EXPECT_FALSE(Enabled(id)) << id;
    // Sent although the commands are disabled: the message reaches the handlers directly, so they
    // must do nothing by themselves without a selection.
    Command(ID_MOVE_RIGHT);
    Command(ID_RESIZE_DOWN32);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect());
    EXPECT_EQ(m_pFrame->m_strStatusText, kReady);

    // With carry-over on and a picture of the former size, a leftover selection would come back
    // here. Without one, m_rcSelection is the whole picture and m_bSelected is 0.
    m_pApp->m_bEnclosureSuccession = 1;
    ASSERT_TRUE(Open(P("a.bmp")));
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 4, 3));
}

// ------------------------------------------------------------------ reading

TEST_F(DocumentTest, TitleCarriesSizeAndColours) {
    const struct {
        int nBits;
        const char* pszColours;
    } cases[] = {{1, "2色"}, {4, "16色"}, {8, "256色"}, {24, "24ビットカラー"}};
    // The number of colours is two to the power of the depth, such as 256 at 8 bits, while 24 bits
    // has a wording of its own. The caption must follow the title with the program's name added.
    for (const auto& c : cases) {
        const std::string strPath = P("pic" + std::to_string(c.nBits) + ".bmp");
        ASSERT_TRUE(WritePicture(strPath, c.nBits, 5, 3));
        ASSERT_TRUE(Open(strPath));
        const std::string strTitle = "pic" + std::to_string(c.nBits) + ".bmp (5 x 3, " + c.pszColours + ")";
        EXPECT_EQ(m_pDoc->GetTitle(), strTitle);
        EXPECT_EQ(Caption(), strTitle + " - skiv");
    }
    // A picture is still loaded at this point, and yet the name "Untitled" gets no size or colours
    // appended.
    m_pDoc->SetTitle("Untitled");
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
}

TEST_F(DocumentTest, ReadingShowsTheNoticeAndLetsWaitingMessagesRunFirst) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
    ASSERT_TRUE(WritePicture(P("b.bmp"), 8, 6, 2));
    ASSERT_TRUE(Open(P("a.bmp")));

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "SkivDocProbe";
    ::RegisterClassA(&wc);
    // A message-only window: it is not shown and gets posted messages like any other, which is all
    // the probe needs.
    HWND hProbe = ::CreateWindowA("SkivDocProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hProbe, nullptr);
    // Reset just before use, so that nSeen counts the one message posted below.
    g_probe = CProbeState();
    g_probe.pDoc = m_pDoc;
    g_probe.pFrame = m_pFrame;
    ::PostMessageA(hProbe, kProbeMessage, 0, 0);

    // Nothing between the post and the checks runs a message loop except this call, so a count of
    // 1 proves that the reading routine pumped the queue itself.
    ASSERT_TRUE(m_pDoc->LoadPicture(P("b.bmp").c_str(), FALSE));
    EXPECT_EQ(g_probe.nSeen, 1);
    EXPECT_TRUE(g_probe.bPictureEmptyThen);
    EXPECT_EQ(g_probe.strStatusThen, " 読込み中 : " + P("b.bmp"));
    EXPECT_EQ(m_pDoc->m_picture.Width(), 6);
    // The reading routine itself leaves path and title to its caller.
    EXPECT_EQ(m_pDoc->GetPathName(), P("a.bmp"));
    ::DestroyWindow(hProbe);
}

TEST_F(DocumentTest, UnreadableFileShowsPathAndMessageAndLeavesAnEmptyUntitledDocument) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
    ASSERT_TRUE(skivtest::WriteWholeFile(P("bad.bmp"), {'h', 'e', 'l', 'l', 'o'}));
    // Reads the same file separately to learn which code it gives, so the test follows the
    // reader's choice of code instead of fixing a number.
    CDib probe;
    const int32_t nCode = probe.Load(P("bad.bmp").c_str());
    ASSERT_NE(nCode, kDibOk);
    // Starts from a loaded picture with a selection, so that the empty document at the end is the
    // work of the failed read.
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(0, 0, 2, 2);

    std::string strStatusDuringBox;
    // Runs while the box is up. The notice is still on the status line then, and the idle text
    // returns once the box has been answered.
    m_prompts.m_onPrompt = [&](const CPromptRecord&) { strStatusDuringBox = m_pFrame->m_strStatusText; };
    m_prompts.PushFileAnswer({true, P("bad.bmp")});
    Command(ID_FILE_OPEN);

    ASSERT_EQ(Asked(), 2u);  // the dialog, then the box
    EXPECT_EQ(LastText(), P("bad.bmp") + "\n\n" + CDib::ErrorMessage(nCode));
    EXPECT_EQ(m_prompts.m_records.back().strCaption, "skiv");
    EXPECT_EQ(m_prompts.m_records.back().nFlags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(strStatusDuringBox, " 読込み中 : " + P("bad.bmp"));
    EXPECT_EQ(m_pFrame->m_strStatusText, kReady);
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(ID_FILE_SAVE_AS));
    EXPECT_FALSE(Enabled(ID_FILE_BATCH));
    // The Open command does not record a path it could not read.
    EXPECT_EQ(m_pDoc->GetPathName(), P("a.bmp"));
}

TEST_F(DocumentTest, OpenDocumentFailureUpdatesTheViewsAndReportsFalse) {
    const int nBefore = m_pView->m_nUpdates;
    // The file does not exist. The view is told once even so, since the picture it was showing has
    // been freed.
    EXPECT_EQ(m_pApp->OpenDocumentFile(P("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(LastText(), P("missing.bmp") + "\n\n" + CDib::ErrorMessage(kDibCannotOpen));
    EXPECT_EQ(m_pView->m_nUpdates, nBefore + 1);
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
}

TEST_F(DocumentTest, CarryOverKeepsTheSelectionOnlyForTheSameSizeWhenSwitchedOn) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 10, 8));
    // A different format and depth but the same size: size alone decides whether the selection is
    // carried over.
    ASSERT_TRUE(WritePicture(P("same.png"), 24, 10, 8, true));
    ASSERT_TRUE(WritePicture(P("wider.bmp"), 8, 11, 8));
    ASSERT_TRUE(WritePicture(P("taller.bmp"), 8, 10, 9));
    const struct {
        int bOn;
        const char* pszNext;
        bool bKept;
    } cases[] = {{1, "same.png", true}, {1, "wider.bmp", false}, {1, "taller.bmp", false}, {0, "same.png", false}};
    for (const auto& c : cases) {
        m_pApp->m_bEnclosureSuccession = c.bOn;
        ASSERT_TRUE(Open(P("a.bmp")));
        // Set anew for each case, because the Open before it may itself have changed or dropped
        // the selection.
        Select(2, 3, 7, 6);
        ASSERT_TRUE(Open(P(c.pszNext)));
        if (c.bKept) {
            EXPECT_NE(m_pDoc->m_bSelected, 0) << c.pszNext;
            EXPECT_EQ(m_pDoc->m_rcSelection, CRect(2, 3, 7, 6)) << c.pszNext;
        } else {
            EXPECT_EQ(m_pDoc->m_bSelected, 0) << c.pszNext;
            // With nothing selected, the selection rectangle equals the image rectangle and is not
            // empty. Code that wants to know whether there is a selection has to ask m_bSelected.
            EXPECT_EQ(m_pDoc->m_rcSelection, m_pDoc->m_rcImage) << c.pszNext;
            EXPECT_EQ(m_pDoc->m_rcImage, CRect(0, 0, m_pDoc->m_picture.Width(), m_pDoc->m_picture.Height()))
                << c.pszNext;
        }
    }
}

TEST_F(DocumentTest, SelectionStatusGoesToTheStatusLine) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 640, 480));
    ASSERT_TRUE(Open(P("a.bmp")));
    m_pDoc->ShowSelectionStatus();
    EXPECT_EQ(m_pFrame->m_strStatusText, " 選択範囲なし");
    // The stored right and bottom edges lie one past the selection, and the text shows the last
    // pixel inside it: 640 x 480 ends at (639, 479), and a single pixel shows the same point
    // twice.
    Select(0, 0, 640, 480);
    m_pDoc->ShowSelectionStatus();
    EXPECT_EQ(m_pFrame->m_strStatusText, " 640 x 480 : (0, 0) - (639, 479)");
    Select(5, 7, 6, 8);
    m_pDoc->ShowSelectionStatus();
    EXPECT_EQ(m_pFrame->m_strStatusText, " 1 x 1 : (5, 7) - (5, 7)");
}

// ------------------------------------------------------------------ folders

TEST_F(DocumentTest, OpenCommandAsksWithTheFilterAndTakesTheDialogsFolder) {
    ASSERT_TRUE(skivtest::MakeFolder(P("sub")));
    ASSERT_TRUE(WritePicture(P("sub\\a.png"), 8, 4, 3, true));
    m_pApp->m_nLoadFilterIndex = 2;
    // The answer picks filter entry 3 although the dialog was opened with entry 2, so the check
    // below sees the new choice written back to the settings.
    CFileAnswer answer{true, P("sub\\a.png"), 3};
    // Imitates a dialog that leaves the process in the folder the user went to.
    answer.strCurrentDirAfter = P("sub");
    m_prompts.PushFileAnswer(answer);
    Command(ID_FILE_OPEN);

    ASSERT_EQ(Asked(), 1u);
    const CFileDialogRequest& rq = m_prompts.m_records[0].file;
    EXPECT_TRUE(rq.bOpen);
    EXPECT_EQ(rq.strFilter, m_pDoc->m_strOpenFilter);
    EXPECT_EQ(rq.dwFlags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    EXPECT_EQ(rq.nFilterIndex, 2);
    EXPECT_TRUE(rq.strFileName.empty());
    EXPECT_TRUE(rq.strDefExt.empty());
    EXPECT_EQ(m_pApp->m_nLoadFilterIndex, 3);
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("sub").c_str());
    EXPECT_EQ(m_pDoc->GetPathName(), P("sub\\a.png"));
    EXPECT_EQ(m_pDoc->GetTitle(), "a.png (4 x 3, 256色)");
    EXPECT_GE(m_pView->m_nUpdates, 1);
    // A hint of 0 is sent with the update for a newly read picture.
    EXPECT_EQ(m_pView->m_hints.back(), 0);
}

// A full path typed into the dialog: the dialog (Wine's does) may leave the
// current folder where it was. The working folder is the chosen file's all the
// same, so Space steps through the folder on screen, and the process is there too
// (the batch dialog and the folder browser start from it).
TEST_F(DocumentTest, OpenTakesTheChosenFilesFolderWhereverTheDialogLeftTheCurrentOne) {
    ASSERT_TRUE(skivtest::MakeFolder(P("sub")));
    ASSERT_TRUE(WritePicture(P("sub\\a.bmp"), 8, 4, 3));
    ASSERT_TRUE(WritePicture(P("sub\\b.bmp"), 8, 5, 3));
    ASSERT_TRUE(WritePicture(P("other.bmp"), 8, 6, 3));
    ::SetCurrentDirectoryA(Folder().c_str());
    // No folder is given for the time after the dialog, so the process is still in the outer
    // folder when the answer comes back, and the document has to work out the folder from the
    // path.
    m_prompts.PushFileAnswer(CFileAnswer{true, P("sub\\a.bmp")});
    Command(ID_FILE_OPEN);

    EXPECT_EQ(m_pDoc->GetPathName(), P("sub\\a.bmp"));
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("sub").c_str());
    EXPECT_EQ(CurrentFolder(), P("sub"));
    // The outer folder holds other.bmp. Landing on b.bmp shows that the step listed the chosen
    // file's folder and not the one the process started in.
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Asked(), 1u);  // the dialog only
    EXPECT_EQ(m_pDoc->GetPathName(), P("sub\\b.bmp"));

    // A file that cannot be read still names the folder the user went to.
    ASSERT_TRUE(skivtest::MakeFolder(P("bad")));
    // Two signature bytes with no header behind them, which cannot be read as a picture.
    ASSERT_TRUE(skivtest::WriteWholeFile(P("bad\\x.bmp"), {'B', 'M'}));
    m_prompts.PushFileAnswer(CFileAnswer{true, P("bad\\x.bmp")});
    Command(ID_FILE_OPEN);
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("bad").c_str());
}

TEST_F(DocumentTest, CancelledOpenStillTakesTheCurrentFolder) {
    ::SetCurrentDirectoryA(Folder().c_str());
    const int nBefore = m_pView->m_nUpdates;
    // With no picture chosen nothing is read, so the views are not updated and the filter index
    // stays, but the folder the dialog left behind is still taken over.
    Command(ID_FILE_OPEN);  // no answer: cancelled
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, Folder().c_str());
    EXPECT_EQ(m_pView->m_nUpdates, nBefore);
    EXPECT_EQ(m_pApp->m_nLoadFilterIndex, 1);
}

// A current folder the ANSI functions cannot hand over (its name fits in MAX_PATH
// characters, but not in MAX_PATH bytes of code page 932): a cancelled dialog
// leaves the working folder as it was, not empty.
TEST_F(DocumentTest, CancelledOpenKeepsTheWorkingFolderWhenTheCurrentOneCannotBeRead) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    wchar_t szBase[MAX_PATH];
    ASSERT_GT(::MultiByteToWideChar(CP_ACP, 0, Folder().c_str(), -1, szBase, MAX_PATH), 0);
    // Two nested names of 60 characters make 122 characters with their separators but 242 bytes.
    // Together with the base folder this passes MAX_PATH in bytes while staying below it in
    // characters.
    const std::wstring strPart(60, L'\u3042');  // あ, two bytes in code page 932
    const std::wstring strOuter = std::wstring(szBase) + L"\\" + strPart;
    const std::wstring strInner = strOuter + L"\\" + strPart;
    ASSERT_TRUE(::CreateDirectoryW(strOuter.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(strInner.c_str(), nullptr));
    // The wide functions are needed from here on, as the folder's name is too long for the ANSI
    // ones.
    ASSERT_TRUE(::SetCurrentDirectoryW(strInner.c_str()));
    char sz[MAX_PATH + 1];
    const DWORD n = ::GetCurrentDirectoryA(sizeof(sz), sz);
    // A return of 0, or of at least the buffer size, means the name was not handed over. The check
    // guards the test itself: with a shorter base folder the case would not arise.
    EXPECT_TRUE(n == 0 || n >= sizeof(sz)) << "the folder's name is not too long for the ANSI functions";

    strcpy(m_pApp->m_szCurrentDirectory, Folder().c_str());
    // After the command the process must leave the folder before the folders can be removed, the
    // inner one first. The result is checked after the cleanup.
    Command(ID_FILE_OPEN);  // no answer: cancelled
    ::SetCurrentDirectoryA(Folder().c_str());
    ::RemoveDirectoryW(strInner.c_str());
    ::RemoveDirectoryW(strOuter.c_str());
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, Folder().c_str());
}

TEST_F(DocumentTest, FolderTrackingFollowsTheFileAlsoWhenItsFolderIsCurrentAlready) {
    ASSERT_TRUE(skivtest::MakeFolder(P("sub")));
    ASSERT_TRUE(WritePicture(P("sub\\a.bmp"), 8, 4, 3));
    ::SetCurrentDirectoryA(Folder().c_str());
    // Opening through the application moves both the setting and the process to the file's folder.
    EXPECT_NE(m_pApp->OpenDocumentFile(P("sub\\a.bmp").c_str()), nullptr);
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("sub").c_str());
    EXPECT_EQ(CurrentFolder(), P("sub"));

    // Already current (named in other letters): the stale setting is replaced
    // all the same, so the folder steps go through the folder on screen.
    strcpy(m_pApp->m_szCurrentDirectory, "C:\\elsewhere");
    std::string strUpper = P("SUB\\A.BMP");
    EXPECT_TRUE(m_pDoc->LoadPicture(strUpper.c_str(), TRUE));
    // The setting takes the folder as the path spells it, while the process, already there, keeps
    // the spelling it had.
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("SUB").c_str());
    EXPECT_EQ(CurrentFolder(), P("sub"));

    // Without folder tracking nothing moves.
    ::SetCurrentDirectoryA(Folder().c_str());
    EXPECT_TRUE(m_pDoc->LoadPicture(P("sub\\a.bmp").c_str(), FALSE));
    EXPECT_EQ(CurrentFolder(), Folder());
}

// ------------------------------------------------------------------ Save

TEST_F(DocumentTest, SaveOnAMacBinaryFileIsRefusedAndWritesNothing) {
    ASSERT_TRUE(WritePicture(P("tmp.bmp"), 8, 4, 3));
    // A 128-byte block of zeros in front of an ordinary BMP makes a file that the reader reports
    // as kSourceMacBinary. The command stays enabled for it, so the refusal must come from the
    // handler.
    std::vector<uint8_t> bytes(128, 0);
    const std::vector<uint8_t> bmp = Bytes(P("tmp.bmp"));
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    ASSERT_TRUE(skivtest::WriteWholeFile(P("mac.bmp"), bytes));
    ASSERT_TRUE(Open(P("mac.bmp")));
    ASSERT_EQ(m_pDoc->m_picture.SourceFormat(), kSourceMacBinary);
    Select(0, 0, 2, 2);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));  // decoded by the BMP reader

    Command(ID_FILE_SAVE);
    ASSERT_EQ(Asked(), 1u);
    EXPECT_EQ(LastText(),
              "Mac Binary ヘッダの付いたファイルには上書きできません\n[名前を付けて保存] を使用してください");
    EXPECT_EQ(m_prompts.m_records[0].nFlags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Bytes(P("mac.bmp")), bytes);
    // A refused Save does not read the file again, so the selection is still there.
    EXPECT_NE(m_pDoc->m_bSelected, 0);
}

TEST_F(DocumentTest, SaveAnsweredNoWritesAndReloadsNothing) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
    const std::vector<uint8_t> before = Bytes(P("a.bmp"));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 3, 3);
    // The address of the pixels is the witness here: if the document had read the file again, it
    // would have freed this block. The update count is compared for the same reason.
    const uint8_t* pBits = m_pDoc->m_picture.m_pBits;
    const int nUpdates = m_pView->m_nUpdates;

    Command(ID_FILE_SAVE);  // unanswered: the box's default button, No
    ASSERT_EQ(Asked(), 1u);
    EXPECT_EQ(LastText(), "ファイルを上書きします。よろしいですか?");
    EXPECT_EQ(m_prompts.m_records[0].nFlags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING));
    EXPECT_EQ(m_prompts.m_records[0].strCaption, "skiv");
    EXPECT_EQ(Bytes(P("a.bmp")), before);
    EXPECT_EQ(m_pDoc->m_picture.m_pBits, pBits);
    EXPECT_EQ(m_pView->m_nUpdates, nUpdates);
    EXPECT_NE(m_pDoc->m_bSelected, 0);
}

TEST_F(DocumentTest, SaveWritesTheSelectionInTheFilesOwnFormatAndReadsItAgain) {
    for (bool bPng : {false, true}) {
        const std::string strPath = P(bPng ? "a.png" : "a.bmp");
        ASSERT_TRUE(WritePicture(strPath, 8, 6, 5, bPng));
        ASSERT_TRUE(Open(strPath));
        // Covers x 1 to 3 and y 2 to 4. Pixel (0, 0) of the saved file is therefore (1, 2) of the
        // original, with the value 7 + 26 = 33.
        Select(1, 2, 4, 5);
        m_prompts.PushAnswer(IDYES);
        const int nUpdates = m_pView->m_nUpdates;
        Command(ID_FILE_SAVE);

        CDib saved;
        ASSERT_EQ(saved.Load(strPath.c_str()), kDibOk);
        // The file's own format is kept, so the PNG comes back as a PNG. The document does not ask
        // for a type on Save.
        EXPECT_EQ(saved.SourceFormat(), bPng ? kSourcePng : kSourceBmp);
        ASSERT_EQ(saved.Width(), 3);
        ASSERT_EQ(saved.Height(), 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(saved.GetPixel(x, y) & 0xFF, PatternValue(x + 1, y + 2, 0));
        // Read again: the document shows the cropped file, with the selection gone.
        EXPECT_EQ(m_pDoc->m_picture.Width(), 3);
        EXPECT_EQ(m_pDoc->GetTitle(), std::string(bPng ? "a.png" : "a.bmp") + " (3 x 3, 256色)");
        EXPECT_EQ(m_pDoc->m_bSelected, 0);
        // One update for the whole command, which stands for one reload.
        EXPECT_EQ(m_pView->m_nUpdates, nUpdates + 1);
        EXPECT_EQ(Asked(), 1u);
        // The records go on adding up, and the next format expects to find one question.
        m_prompts.m_records.clear();
    }
}

// The loop must end should the idle pass it waits for never come.
bool g_bLoopTimedOut = false;
// Called by the guard timer if the loop has not ended by itself. It ends the loop and leaves a
// note, so the test fails with a message instead of hanging.
void CALLBACK EndTheLoop(HWND, UINT, UINT_PTR, DWORD) {
    g_bLoopTimedOut = true;
    ::PostQuitMessage(0);
}

// The reading routine lets waiting messages run for its notice; the last one it
// takes (a paint, a timer tick) is no input. The loop must still bring the tool
// bar up to date after the command, as after any input, though the pointer does
// not move: no selection is left, and no button may look as if there were one.
TEST_F(DocumentTest, ToolBarFollowsTheReloadOfASaveWithoutAnotherInput) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 2, 4, 5);
    m_prompts.PushAnswer(IDYES);
    // Holds because SetUp makes the application as a CIdleWatchApp, although the pointer has the
    // base type.
    CIdleWatchApp& app = static_cast<CIdleWatchApp&>(*m_pApp);
    int nIdleEnds = 0;
    app.m_onIdleEnd = [&] {
        // The first idle pass posts the Save and a timer message behind it. The reading routine
        // takes the timer message out of the queue during the Save, so the last message taken is
        // not an input. The second pass, which has to come for all that, ends the loop. A failed
        // assertion leaves just this lambda, and the guard timer then ends the loop.
        if (++nIdleEnds == 1) {
            // The program has gone idle with the selection's buttons on: the user
            // clicks Save.
            ASSERT_TRUE(m_pFrame->m_wndToolBar.IsButtonEnabled(ID_FILE_SAVE_AS));
            ::PostMessageA(m_pFrame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE, 0), 0);
            ::PostMessageA(m_pFrame->m_hWnd, WM_TIMER, 0x5C1F, 0);
        } else {
            ::PostQuitMessage(0);
        }
    };
    g_bLoopTimedOut = false;
    // Ten seconds, counted from before the loop starts. The timer has no window, so its procedure
    // is called as the loop dispatches messages.
    const UINT_PTR nGuard = ::SetTimer(nullptr, 0, 10000, EndTheLoop);
    app.Run();
    ::KillTimer(nullptr, nGuard);
    // The lambda refers to local variables of this test and must not stay in the shared
    // application.
    app.m_onIdleEnd = nullptr;

    EXPECT_FALSE(g_bLoopTimedOut) << "no idle pass after the Save";
    EXPECT_EQ(nIdleEnds, 2);
    ASSERT_EQ(m_pDoc->m_picture.Width(), 3);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    // Compares every real button with the state of its command, so a single button left from the
    // old selection is found.
    for (UINT nID : m_pFrame->m_wndToolBar.GetButtonIDs()) {
        if (nID == 0) continue;  // a separator
        EXPECT_EQ(m_pFrame->m_wndToolBar.IsButtonEnabled(nID), m_pFrame->IsCommandEnabled(nID)) << "button " << nID;
    }
    EXPECT_FALSE(m_pFrame->m_wndToolBar.IsButtonEnabled(ID_FILE_SAVE_AS));
}

TEST_F(DocumentTest, SaveKeepsACarriedSelectionOnlyWhenItWasTheWholePicture) {
    m_pApp->m_bEnclosureSuccession = 1;
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    // The saved file has the size of the picture before it, 6 x 5, so carry-over keeps the
    // selection on the reload.
    Select(0, 0, 6, 5);
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE);
    EXPECT_NE(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 6, 5));

    // This crop is 2 x 2 and the picture before it was 6 x 5. The sizes differ, so the selection
    // is dropped although carry-over is on.
    Select(1, 1, 3, 3);
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcImage, CRect(0, 0, 2, 2));
}

TEST_F(DocumentTest, SaveOfAnotherFormatIsRefused) {
    // A PNG behind a 102-byte prefix: decoded by the PNG reader, so offered, but
    // not written back in place.
    ASSERT_TRUE(WritePicture(P("tmp.png"), 8, 4, 3, true));
    std::vector<uint8_t> bytes(102, 0);
    const std::vector<uint8_t> png = Bytes(P("tmp.png"));
    bytes.insert(bytes.end(), png.begin(), png.end());
    ASSERT_TRUE(skivtest::WriteWholeFile(P("pre.png"), bytes));
    ASSERT_TRUE(Open(P("pre.png")));
    // Makes sure that the prefix led to the intended source code; otherwise the refusal below
    // could have another cause.
    ASSERT_EQ(m_pDoc->m_picture.SourceFormat(), kSourcePngAt102);
    Select(0, 0, 2, 2);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    Command(ID_FILE_SAVE);
    EXPECT_EQ(LastText(), "この形式のファイルには上書きできません");
    EXPECT_EQ(Bytes(P("pre.png")), bytes);
}

TEST_F(DocumentTest, SaveNeedsASelection) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
    ASSERT_TRUE(Open(P("a.bmp")));
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(ID_FILE_SAVE_AS));
    EXPECT_FALSE(Enabled(ID_FILE_BATCH));
    // One pixel is enough to enable all three commands.
    Select(0, 0, 1, 1);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    EXPECT_TRUE(Enabled(ID_FILE_BATCH));
}

// Keeps a file from being replaced: held open without leave to delete it (what
// Wine refuses; it replaces read-only files), or else read-only (what Windows
// refuses). Lock tries each on a scratch file first and uses the one refused.
class CReplaceLock {
public:
    // The lock is a local of the test, so it is released before the fixture removes the temporary
    // folder, which a held or read-only file would hinder.
    ~CReplaceLock() { Release(); }
    // Returns false when neither way stops a replacement, or when the scratch file cannot be
    // written. The caller must assert on it, as the failing-write tests mean nothing without a
    // real lock.
    bool Lock(const std::string& strPath) {
        const std::string strScratch = strPath + ".scratch";
        for (int nWay = 0; nWay < 2; ++nWay) {
            if (!skivtest::WriteWholeFile(strScratch, {1})) return false;
            Apply(strScratch, nWay);
            const bool bRefused = Probe(strScratch);
            // Before the scratch file can be deleted its handle must be closed or its read-only
            // mark removed.
            Release();
            ::DeleteFileA(strScratch.c_str());
            if (bRefused) {
                Apply(strPath, nWay);
                return true;
            }
        }
        return false;
    }
    // May be called repeatedly: each part is reset after use, so a second call does nothing. Lock
    // calls it after each trial, and the destructor at the end.
    void Release() {
        if (m_hHeld != INVALID_HANDLE_VALUE) ::CloseHandle(m_hHeld);
        m_hHeld = INVALID_HANDLE_VALUE;
        if (!m_strReadOnly.empty()) ::SetFileAttributesA(m_strReadOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
        m_strReadOnly.clear();
    }

private:
    void Apply(const std::string& strPath, int nWay) {
        if (nWay == 0) {
            // Sharing is limited to reading. Others can still open and compare the file, but
            // deleting or replacing it is refused while the handle is open.
            m_hHeld = ::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        } else if (::SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_READONLY)) {
            // Remembered only if the attribute was really set, so that Release does not touch a
            // file that was left alone.
            m_strReadOnly = strPath;
        }
    }
    static bool Probe(const std::string& strTarget) {
        const std::string strProbe = strTarget + ".probe";
        skivtest::WriteWholeFile(strProbe, {2});
        // Does what a safe save does at its end, moving a finished file over the old one, and
        // takes a failure as proof of the lock. The probe file is still there after a refusal and
        // is deleted below.
        const bool bRefused = !::MoveFileExA(strProbe.c_str(), strTarget.c_str(), MOVEFILE_REPLACE_EXISTING);
        ::DeleteFileA(strProbe.c_str());
        return bRefused;
    }
    HANDLE m_hHeld = INVALID_HANDLE_VALUE;
    std::string m_strReadOnly;
};

TEST_F(DocumentTest, FailedSaveLeavesTheOldFileAndReportsTheCode) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    CReplaceLock lock;
    ASSERT_TRUE(lock.Lock(P("a.bmp")));
    // Reading works in spite of the lock. Taken before the first attempt to save, so the
    // comparison covers the probe's attempt as well as the document's.
    const std::vector<uint8_t> before = Bytes(P("a.bmp"));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 3, 3);
    CDib probe;
    MakePatternDib(probe, 8, 6, 5, 0);
    // Tries the same write directly to learn the code to expect, which may differ between systems
    // and between the two kinds of lock.
    const int32_t nCode = probe.SaveBmp(P("a.bmp").c_str(), 1, 1, 3, 3);
    ASSERT_NE(nCode, kDibOk);

    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE);
    // The question whether to overwrite, then the box with the error.
    ASSERT_EQ(Asked(), 2u);
    EXPECT_EQ(m_prompts.m_records[1].strText, CDib::ErrorMessage(nCode));
    EXPECT_EQ(Bytes(P("a.bmp")), before);
    // Read again all the same: the document shows the file as it still is.
    EXPECT_EQ(m_pDoc->m_picture.Width(), 6);
    EXPECT_EQ(m_pDoc->GetTitle(), "a.bmp (6 x 5, 256色)");
    EXPECT_EQ(m_dir.List(), std::vector<std::string>{"a.bmp"}) << "no temporary file is left";
}

TEST_F(DocumentTest, ReopenFailureAfterSaveIsReported) {
    // The file vanishes while the question is up: the write makes it anew, so
    // make the folder vanish instead by holding the file's name with a folder.
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 3, 3);
    // Acts at the moment the question is up, between the command's own checks and the write. A
    // folder now holds the name, so neither the write nor the reload can succeed.
    m_prompts.m_onPrompt = [&](const CPromptRecord& r) {
        if (r.strText == kAskOverwrite) {
            ::DeleteFileA(P("a.bmp").c_str());
            skivtest::MakeFolder(P("a.bmp"));
        }
    };
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE);
    // The question comes first and the message about reopening last. How many boxes lie between is
    // left open beyond the minimum of three.
    ASSERT_GE(Asked(), 3u);
    EXPECT_EQ(m_prompts.Texts().back(), "ファイルの再オープンに失敗しました");
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    // Removes the folder that took the file's name, so that no unexpected folder is left in the
    // temporary one.
    skivtest::RemoveFolder(P("a.bmp"));
}

// ------------------------------------------------------------------ Save As

TEST_F(DocumentTest, SaveAsPngWithATypedNameAddsTheExtensionAndWritesTheSelection) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 24, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(2, 1, 5, 4);
    const uint8_t* pBits = m_pDoc->m_picture.m_pBits;
    m_pApp->m_nSaveFilterIndex = 1;
    // The user types a bare name and picks entry 2, PNG: the file written must be pic.png.
    m_prompts.PushFileAnswer({true, P("pic"), 2});
    Command(ID_FILE_SAVE_AS);

    ASSERT_EQ(Asked(), 1u);
    const CFileDialogRequest& rq = m_prompts.m_records[0].file;
    EXPECT_FALSE(rq.bOpen);
    // The dialog is offered the open file's name without its extension, so that the extension can
    // follow the type the user picks.
    EXPECT_EQ(rq.strFileName, "a");
    EXPECT_EQ(rq.strFilter, "(*.bmp) BMP|*.bmp|(*.png) PNG|*.png||");
    EXPECT_EQ(rq.dwFlags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));
    EXPECT_EQ(rq.nFilterIndex, 1);
    // No default extension is given to the dialog: the document completes the name itself, and
    // therefore has to ask about an existing file itself as well.
    EXPECT_TRUE(rq.strDefExt.empty());
    EXPECT_EQ(m_pApp->m_nSaveFilterIndex, 2);

    CDib saved;
    ASSERT_EQ(saved.Load(P("pic.png").c_str()), kDibOk);
    EXPECT_EQ(saved.SourceFormat(), kSourcePng);
    ASSERT_EQ(saved.Width(), 3);
    ASSERT_EQ(saved.Height(), 3);
    // The selection starts at (2, 1), so saved pixel (0, 0) holds 14 + 13 = 27.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(saved.GetPixel(x, y) & 0xFF, PatternValue(x + 2, y + 1, 0)) << x << "," << y;
    EXPECT_FALSE(skivtest::FileExists(P("pic")));
    // Another file: the document keeps showing what was open.
    EXPECT_EQ(m_pDoc->m_picture.m_pBits, pBits);
    EXPECT_EQ(m_pDoc->GetPathName(), P("a.bmp"));
    EXPECT_NE(m_pDoc->m_bSelected, 0);
}

TEST_F(DocumentTest, SaveAsAsksBeforeAnExistingFileOfTheCompletedName) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    // A 2 x 2 picture with another seed, so that a replacement shows in both the bytes and the
    // width.
    ASSERT_TRUE(WritePicture(P("pic.png"), 8, 2, 2, true, 9));
    const std::vector<uint8_t> before = Bytes(P("pic.png"));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(0, 0, 3, 3);

    // The dialog's own overwrite question concerns the typed name "pic", which does not exist. The
    // document finds pic.png after adding the extension and asks about that.
    m_prompts.PushFileAnswer({true, P("pic"), 2});  // then the question: default No
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(Asked(), 2u);
    EXPECT_EQ(LastText(), "ファイルを上書きします。よろしいですか?");
    EXPECT_EQ(m_prompts.m_records[1].nFlags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING));
    EXPECT_EQ(Bytes(P("pic.png")), before);

    m_prompts.PushFileAnswer({true, P("pic"), 2});
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE_AS);
    CDib saved;
    ASSERT_EQ(saved.Load(P("pic.png").c_str()), kDibOk);
    EXPECT_EQ(saved.Width(), 3);

    // A typed extension: the dialog's own question was the only one.
    m_prompts.m_records.clear();
    m_prompts.PushFileAnswer({true, P("pic.png"), 2});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(DocumentTest, SaveAsTheChosenTypeDecidesTheFormatWhateverTheName) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(0, 0, 3, 3);
    // The name says PNG but entry 1 is BMP. The content follows the entry, and the name, which has
    // an extension already, is left as typed.
    m_prompts.PushFileAnswer({true, P("pic.png"), 1});
    Command(ID_FILE_SAVE_AS);
    const std::vector<uint8_t> v = Bytes(P("pic.png"));
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0], 'B');
    EXPECT_EQ(v[1], 'M');
    EXPECT_FALSE(skivtest::FileExists(P("pic.png.bmp")));
}

TEST_F(DocumentTest, SaveAsOntoTheOpenFileInOtherLettersReadsItAgain) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 4, 3);
    const int nUpdates = m_pView->m_nUpdates;
    // Differs from the open path in case alone, which names the same file on Windows. The document
    // must notice this, or it would go on showing a picture that the file no longer holds.
    std::string strUpper = m_strBase + "A.BMP";
    m_prompts.PushFileAnswer({true, strUpper, 1});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(m_pDoc->m_picture.Width(), 3);
    EXPECT_EQ(m_pDoc->m_picture.Height(), 2);
    // The reload uses the path the document already had, so the title keeps the small letters.
    EXPECT_EQ(m_pDoc->GetTitle(), "a.bmp (3 x 2, 256色)");
    EXPECT_EQ(m_pView->m_nUpdates, nUpdates + 1);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
}

TEST_F(DocumentTest, SaveAsOntoTheOpenFileByItsCompletedNameReadsItAgain) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(1, 1, 4, 3);
    // The typed name differs from the open path until ".bmp" has been added, so the comparison
    // with the open file must use the completed name.
    m_prompts.PushFileAnswer({true, P("a"), 1});
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(m_prompts.Texts().back(), kAskOverwrite);
    EXPECT_EQ(m_pDoc->m_picture.Width(), 3) << "the file on display was rewritten";
    EXPECT_EQ(m_pDoc->GetTitle(), "a.bmp (3 x 2, 256色)");
}

TEST_F(DocumentTest, SaveAsOpensInTheLastSaveFolderAndPutsTheWorkingFolderBack) {
    ASSERT_TRUE(skivtest::MakeFolder(P("work")));
    ASSERT_TRUE(skivtest::MakeFolder(P("out")));
    ASSERT_TRUE(skivtest::MakeFolder(P("other")));
    ASSERT_TRUE(WritePicture(P("work\\a.bmp"), 8, 6, 5));
    ASSERT_TRUE(Open(P("work\\a.bmp")));
    ASSERT_EQ(CurrentFolder(), P("work"));
    Select(0, 0, 2, 2);
    // The save folder is a setting separate from the working folder; the dialog should start here
    // while the steps go on using the other.
    strcpy(m_pApp->m_szSaveDirectory, P("out").c_str());

    std::string strFolderDuringDialog;
    // Looks at the process's current folder while the dialog is up, since that is moved for the
    // dialog and is back in place when the command returns.
    m_prompts.m_onPrompt = [&](const CPromptRecord&) { strFolderDuringDialog = CurrentFolder(); };
    CFileAnswer answer{true, P("other\\x.bmp"), 1};
    answer.strCurrentDirAfter = P("other");
    m_prompts.PushFileAnswer(answer);
    Command(ID_FILE_SAVE_AS);

    EXPECT_EQ(strFolderDuringDialog, P("out"));
    EXPECT_EQ(m_prompts.m_records[0].file.strInitialDir, P("out"));
    EXPECT_STREQ(m_pApp->m_szSaveDirectory, P("other").c_str());
    // The dialog left the process in "other". Both the process and the working folder setting must
    // be back at "work", or Space would step through the wrong folder.
    EXPECT_EQ(CurrentFolder(), P("work"));
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, P("work").c_str());
    EXPECT_TRUE(skivtest::FileExists(P("other\\x.bmp")));

    // Cancelled: the dialog's folder is remembered all the same.
    m_prompts.m_onPrompt = nullptr;
    // A default answer counts as cancelled, but it can still report where the dialog was left.
    CFileAnswer cancel;
    cancel.strCurrentDirAfter = P("out");
    m_prompts.PushFileAnswer(cancel);
    Command(ID_FILE_SAVE_AS);
    EXPECT_STREQ(m_pApp->m_szSaveDirectory, P("out").c_str());
    EXPECT_EQ(CurrentFolder(), P("work"));
}

TEST_F(DocumentTest, SaveAsIntoAVanishedFolderReportsTheCodeAndWritesNothing) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    const std::vector<uint8_t> before = Bytes(P("a.bmp"));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(0, 0, 2, 2);
    // Made and removed again, so that the name is known to be valid and the folder is known to be
    // missing.
    ASSERT_TRUE(skivtest::MakeFolder(P("gone")));
    ASSERT_TRUE(skivtest::RemoveFolder(P("gone")));
    CDib probe;
    MakePatternDib(probe, 8, 6, 5, 0);
    const int32_t nCode = probe.SavePng(P("gone\\x.png").c_str(), 0, 0, 2, 2);
    ASSERT_NE(nCode, kDibOk);

    m_prompts.PushFileAnswer({true, P("gone\\x.png"), 2});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(LastText(), CDib::ErrorMessage(nCode));
    EXPECT_EQ(Bytes(P("a.bmp")), before);
    // The list holds a.bmp alone: neither the probe nor the command left a temporary file or made
    // the folder.
    EXPECT_EQ(m_dir.List(), std::vector<std::string>{"a.bmp"});
}

TEST_F(DocumentTest, SaveAsOverAFileThatCannotBeReplacedLeavesIt) {
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 6, 5));
    ASSERT_TRUE(WritePicture(P("keep.png"), 8, 3, 3, true, 5));
    CReplaceLock lock;
    ASSERT_TRUE(lock.Lock(P("keep.png")));
    const std::vector<uint8_t> before = Bytes(P("keep.png"));
    ASSERT_TRUE(Open(P("a.bmp")));
    Select(0, 0, 2, 2);
    m_prompts.PushFileAnswer({true, P("keep.png"), 2});
    Command(ID_FILE_SAVE_AS);
    // The dialog and the error box. No question comes between them, as the extension was typed and
    // the dialog itself had asked.
    ASSERT_EQ(Asked(), 2u);
    // The code may depend on the kind of lock in use, so the test asks for any text but that of
    // success.
    EXPECT_NE(LastText(), CDib::ErrorMessage(kDibOk));
    EXPECT_EQ(Bytes(P("keep.png")), before);
}

// ------------------------------------------------------------------ plug-ins

// The plug-in folder value of the current user points at a folder of the test
// plug-ins (built beside this binary) while the document starts; put back after.
class PluginDocumentTest : public DocumentTest {
protected:
    void Start(std::initializer_list<const char*> variants) {
        const std::string strBuilt = skivtest::TestPluginFolder() + "\\";
        m_strSpi = P("spi");
        ASSERT_TRUE(::CreateDirectoryA(m_strSpi.c_str(), nullptr));
        for (const char* v : variants) {
            const std::string strFrom = strBuilt + v + ".spi";
            ASSERT_TRUE(::CopyFileA(strFrom.c_str(), (m_strSpi + "\\" + v + ".spi").c_str(), FALSE)) << strFrom;
        }
        m_pValue = std::make_unique<skivtest::CPluginFolderValue>();
        ASSERT_TRUE(m_pValue->Set(m_strSpi));
        m_pApp->OnFileNew();  // loads the plug-ins anew
    }
    void TearDown() override {
        UnloadAllPlugins();
        DocumentTest::TearDown();
        m_pValue.reset();
    }
    std::string m_strSpi;
    std::unique_ptr<skivtest::CPluginFolderValue> m_pValue;  // set by Start, put back after the test
};

TEST_F(PluginDocumentTest, FilterListsEveryPluginTypeAndMovesTheAllFilesEntry) {
    Start({"jpeg"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(g_nPlugins, 1);
    EXPECT_EQ(m_pDoc->m_strOpenFilter,
              "すべての画像ファイル|*.bmp;*.png;*.jpg;*.jpeg;*.jfif|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|"
              "(*.jpg;*.jpeg) JPEG file|*.jpg;*.jpeg|(*.jfif) JFIF file|*.jfif|(*.*) すべてのファイル|*.*||");
    // The plug-in adds two entries before the last one, so "all files" moves from 4 to 6. Index 6
    // is now kept and 7 falls back to 1.
    const struct { int nStored, nAfter; } cases[] = {{6, 6}, {7, 1}, {5, 5}};
    for (const auto& c : cases) {
        m_pApp->m_nLoadFilterIndex = c.nStored;
        m_pApp->OnFileNew();
        EXPECT_EQ(m_pApp->m_nLoadFilterIndex, c.nAfter) << c.nStored;
        EXPECT_EQ(g_nPlugins, 1) << "loaded anew, not added twice";
    }
    // Closing the document unloads them.
    m_pDoc->OnCloseDocument();
    EXPECT_EQ(g_nPlugins, 0);
}

TEST_F(PluginDocumentTest, APictureDecodedByAPluginCannotBeSavedInPlaceButSavedAs) {
    Start({"pnm"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(g_nPlugins, 1);
    // The length 8 is given because the pixel data begins with a zero byte, which would end the
    // string at once. The rows are 00 40 80 FF and 10 20 30 40.
    const std::string strPgm = std::string("P5\n4 2\n255\n") + std::string("\x00\x40\x80\xFF\x10\x20\x30\x40", 8);
    ASSERT_TRUE(skivtest::WriteWholeFile(P("PIC.PGM"), std::vector<uint8_t>(strPgm.begin(), strPgm.end())));
    ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 2));
    ASSERT_TRUE(Open(P("a.bmp")));
    Step(ID_FILE_NEXT);  // the plug-in's *.pgm is in the first entry's list
    ASSERT_EQ(Name(), "PIC.PGM");
    ASSERT_FALSE(m_pDoc->m_picture.IsEmpty());
    // No built-in reader decoded this picture, and that is what keeps Save disabled while Save As
    // is offered.
    EXPECT_EQ(m_pDoc->m_picture.DecodedFormat(), kDecodedNone);
    // Takes the middle two columns of both rows, 40 80 and 20 30. The saved pixel (0, 0) is
    // therefore 0x40 and (1, 1) is 0x30.
    Select(1, 0, 3, 2);
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    m_prompts.PushFileAnswer({true, P("crop"), 1});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(m_prompts.m_records[0].file.strFileName, "PIC");
    CDib saved;
    ASSERT_EQ(saved.Load(P("crop.bmp").c_str()), kDibOk);
    ASSERT_EQ(saved.Width(), 2);
    EXPECT_EQ(saved.GetPixel(0, 0) & 0xFF, 0x40u);
    EXPECT_EQ(saved.GetPixel(1, 1) & 0xFF, 0x30u);
}

// ------------------------------------------------------------------ next / previous

class NavigationTest : public DocumentTest {
protected:
    // Three pictures in name order a, B, c, ignoring case, with widths 4, 5 and 6 to tell them
    // apart. The file README counts for the "all files" entry alone.
    void SetUp() override {
        DocumentTest::SetUp();
        // A failed assertion in the base class returns from the base SetUp only, so it must be
        // checked before the document is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WritePicture(P("a.bmp"), 8, 4, 3));
        ASSERT_TRUE(WritePicture(P("B.bmp"), 8, 5, 3));
        ASSERT_TRUE(WritePicture(P("c.png"), 8, 6, 3, true));
        ASSERT_TRUE(skivtest::WriteWholeFile(P("README"), {'x'}));
        ASSERT_TRUE(skivtest::MakeFolder(P("d.bmp")));  // a folder is never a picture
        ASSERT_TRUE(Open(P("a.bmp")));
        ASSERT_STREQ(m_pApp->m_szCurrentDirectory, Folder().c_str());
    }
};

TEST_F(NavigationTest, SpaceStepsInNameOrderAndAsksAtTheEnd) {
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "B.bmp");
    EXPECT_EQ(m_pDoc->GetTitle(), "B.bmp (5 x 3, 256色)");
    // The step has used up the idle flag, which keeps a held key from racing through the folder.
    EXPECT_EQ(m_pApp->m_bIdleReached, FALSE);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "c.png");
    EXPECT_EQ(Asked(), 0u);

    // Cancel at the end keeps both the name and the picture. The same step answered with OK then
    // goes round to the first.
    m_prompts.PushAnswer(IDCANCEL);
    Step(ID_FILE_NEXT);
    ASSERT_EQ(Asked(), 1u);
    EXPECT_EQ(LastText(), "次のファイルはありません\nディレクトリの先頭に移動します");
    EXPECT_EQ(m_prompts.m_records[0].nFlags, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(Name(), "c.png");
    EXPECT_EQ(m_pDoc->m_picture.Width(), 6);

    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "a.bmp");
    EXPECT_EQ(m_pDoc->m_picture.Width(), 4);
}

TEST_F(NavigationTest, BackspaceAtTheFirstNameAsksAndGoesToTheLast) {
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_PREV);
    EXPECT_EQ(LastText(), "前のファイルはありません\nディレクトリの最後に移動します");
    EXPECT_EQ(Name(), "c.png");
    Step(ID_FILE_PREV);
    EXPECT_EQ(Name(), "B.bmp");
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(NavigationTest, StepsOnlyOncePerIdle) {
    m_pApp->m_bIdleReached = FALSE;
    Command(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "a.bmp");
    EXPECT_EQ(Asked(), 0u);
    Step(ID_FILE_NEXT);
    // Sent without setting the flag, so it must be ignored: the name stays at B.bmp.
    Command(ID_FILE_NEXT);  // a key repeat before the next idle time
    EXPECT_EQ(Name(), "B.bmp");
}

TEST_F(NavigationTest, TheChosenOpenEntryDecidesWhichFilesCount) {
    // With BMP chosen, c.png no longer counts. B.bmp becomes the last name, and the next step
    // asks.
    m_pApp->m_nLoadFilterIndex = 2;  // (*.bmp) BMP
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "B.bmp");
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "a.bmp");
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(NavigationTest, AllFilesVisitsUnreadableNamesAndRecordsTheirPath) {
    m_pApp->m_nLoadFilterIndex = 4;  // (*.*) すべてのファイル
    Step(ID_FILE_NEXT);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "c.png");
    // Unlike the Open command, a step records the path even when the read fails. Otherwise the
    // next step would start from c.png again and never get past README.
    Step(ID_FILE_NEXT);  // README: read fails, the path is kept
    EXPECT_EQ(Name(), "README");
    ASSERT_EQ(Asked(), 1u);
    EXPECT_EQ(LastText().substr(0, P("README").size() + 2), P("README") + "\n\n");
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_TRUE(Enabled(ID_FILE_NEXT));
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_NEXT);  // past the end: back to the first
    EXPECT_EQ(Name(), "a.bmp");
    EXPECT_FALSE(m_pDoc->m_picture.IsEmpty());
}

TEST_F(NavigationTest, AFileThatIsGoneAsksAndGoesToTheFirstOrTheLast) {
    ASSERT_TRUE(::MoveFileA(P("B.bmp").c_str(), P("b2.bmp").c_str()));
    ASSERT_TRUE(Open(P("b2.bmp")));
    // Renamed behind the document's back: the path it holds is no longer in the listing, so there
    // is no place to step from, and it offers the first file instead.
    ASSERT_TRUE(::MoveFileA(P("b2.bmp").c_str(), P("zz.bmp").c_str()));
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(LastText(), "表示中のファイルが見つかりません\nディレクトリの先頭に移動します");
    EXPECT_EQ(Name(), "a.bmp");

    // The names left are a1.bmp, c.png and zz.bmp, so going back from the missing a.bmp leads to
    // the last, zz.bmp.
    ASSERT_TRUE(::MoveFileA(P("a.bmp").c_str(), P("a1.bmp").c_str()));
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_PREV);
    EXPECT_EQ(LastText(), "表示中のファイルが見つかりません\nディレクトリの最後に移動します");
    EXPECT_EQ(Name(), "zz.bmp");

    ASSERT_TRUE(::MoveFileA(P("zz.bmp").c_str(), P("zz2.bmp").c_str()));
    // Cancel leaves the picture on display, although its file no longer exists under that name.
    m_prompts.PushAnswer(IDCANCEL);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(Name(), "zz.bmp");
    EXPECT_FALSE(m_pDoc->m_picture.IsEmpty());
}

TEST_F(NavigationTest, AnEmptyOrMissingFolderSaysSo) {
    ASSERT_TRUE(skivtest::MakeFolder(P("empty")));
    // Changes the setting alone. The open picture is still in the other folder, so the message
    // shows that the steps list the working folder.
    strcpy(m_pApp->m_szCurrentDirectory, P("empty").c_str());
    Step(ID_FILE_NEXT);
    EXPECT_EQ(LastText(), "ディレクトリに画像ファイルが見つかりません");
    EXPECT_EQ(m_prompts.m_records.back().nFlags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Name(), "a.bmp");
    // The idle flag is used up even when there was nothing to step to.
    EXPECT_EQ(m_pApp->m_bIdleReached, FALSE);

    strcpy(m_pApp->m_szCurrentDirectory, P("nowhere").c_str());
    Step(ID_FILE_PREV);
    EXPECT_EQ(LastText(), "ディレクトリに画像ファイルが見つかりません");
    EXPECT_EQ(Asked(), 2u);
}

TEST_F(NavigationTest, EnabledWithAPathAndAWorkingFolder) {
    EXPECT_TRUE(Enabled(ID_FILE_NEXT));
    EXPECT_TRUE(Enabled(ID_FILE_PREV));
    // An empty working folder disables both commands although a picture is open. Further down the
    // folder is back and the new document has no path, which disables them too.
    m_pApp->m_szCurrentDirectory[0] = '\0';
    EXPECT_FALSE(Enabled(ID_FILE_NEXT));
    EXPECT_FALSE(Enabled(ID_FILE_PREV));
    strcpy(m_pApp->m_szCurrentDirectory, Folder().c_str());
    m_pApp->OnFileNew();
    EXPECT_FALSE(Enabled(ID_FILE_NEXT));
}

// ------------------------------------------------------------------ Shift-JIS names

// A one-coloured 24-bit PNG of 4 x 3.
bool WriteColourPng(const std::string& strPath, uint8_t r, uint8_t g, uint8_t b) {
    CDib dib;
    skivtest::MakeDib(dib, 24, 4, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) skivtest::SetRgb(dib, x, y, r, g, b);
    return dib.SavePng(strPath.c_str(), 0, 0, 4, 3) == kDibOk;
}

// é.png (red) beside e.png (blue): code page 932 has no é, and the ANSI listing
// calls both e.png. A step never takes é.png's place for a second e.png, nor
// opens the blue one under the red one's name: e.png is the folder's only
// picture, so a step from it asks to go round, and shows it, blue.
TEST_F(DocumentTest, StepsPassOverANameTheCodePageCannotHold) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    ASSERT_TRUE(skivtest::MakeFolder(P("accents")));
    ASSERT_TRUE(WriteColourPng(P("accents\\e.png"), 0, 0, 255));
    // Written under a plain name first, because the save function takes an ANSI path, which cannot
    // hold é. The wide rename below gives it the real name.
    ASSERT_TRUE(WriteColourPng(P("accents\\red.png"), 255, 0, 0));
    wchar_t szFolder[MAX_PATH];
    ASSERT_GT(::MultiByteToWideChar(CP_ACP, 0, P("accents").c_str(), -1, szFolder, MAX_PATH), 0);
    ASSERT_TRUE(::MoveFileW((std::wstring(szFolder) + L"\\red.png").c_str(),
                            (std::wstring(szFolder) + L"\\\u00e9.png").c_str()));
    ASSERT_TRUE(Open(P("accents\\e.png")));

    for (UINT nID : {ID_FILE_NEXT, ID_FILE_PREV}) {
        m_prompts.m_records.clear();
        m_prompts.PushAnswer(IDOK);
        Step(nID);
        ASSERT_EQ(Asked(), 1u) << nID;
        EXPECT_EQ(LastText(), nID == ID_FILE_NEXT ? kNavNoNextFile : kNavNoPrevFile);
        EXPECT_EQ(m_pDoc->GetPathName(), P("accents\\e.png"));
        ASSERT_FALSE(m_pDoc->m_picture.IsEmpty());
        // Checks the colour and not just the name: the ANSI listing reports both files as e.png,
        // so the path alone could not show that the wrong one was opened.
        const DibRgbQuad q = m_pDoc->m_picture.GetPixelQuad(1, 1);
        EXPECT_EQ(q.rgbBlue, 255) << "not the blue e.png";
        EXPECT_EQ(q.rgbRed, 0) << "not the blue e.png";
    }
}

class DoubleByteTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (HasFatalFailure()) return;
        // The base class has finished its SetUp by now, and TearDown still runs after a skip.
        if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
        m_strFolder = P(HYO);
        if (!::CreateDirectoryA(m_strFolder.c_str(), nullptr))
            GTEST_SKIP() << "the file system does not take double-byte names here";
        // With a.bmp the name order is a, ソ (lead byte 83), 能 (lead byte 94). The widths 4, 5 and
        // 6 show in the titles.
        ASSERT_TRUE(WritePicture(m_strFolder + "\\" SO ".bmp", 8, 4, 3));
        ASSERT_TRUE(WritePicture(m_strFolder + "\\" NO ".png", 8, 5, 3, true));
        ASSERT_TRUE(WritePicture(m_strFolder + "\\a.bmp", 8, 6, 3));
    }
    std::string m_strFolder;  // ...\表
};

TEST_F(DoubleByteTest, FolderTitleAndStepsKeepTrailBytesWhole) {
    ::SetCurrentDirectoryA(Folder().c_str());
    ASSERT_NE(m_pApp->OpenDocumentFile((m_strFolder + "\\" SO ".bmp").c_str()), nullptr);
    // The folder's own name ends in the byte 5C, which must be neither dropped as a final
    // separator nor taken for one.
    EXPECT_STREQ(m_pApp->m_szCurrentDirectory, m_strFolder.c_str());
    EXPECT_EQ(CurrentFolder(), m_strFolder);
    EXPECT_EQ(m_pDoc->GetTitle(), SO ".bmp (4 x 3, 256色)");

    Step(ID_FILE_NEXT);
    EXPECT_EQ(m_pDoc->GetPathName(), m_strFolder + "\\" NO ".png");
    EXPECT_EQ(m_pDoc->GetTitle(), NO ".png (5 x 3, 256色)");
    m_prompts.PushAnswer(IDOK);
    Step(ID_FILE_NEXT);
    EXPECT_EQ(LastText(), "次のファイルはありません\nディレクトリの先頭に移動します");
    EXPECT_EQ(Name(), "a.bmp");
    // No answer is prepared for the question at the first name, so the box's default button, OK,
    // is taken. This step goes round to 能.png, and the next one back to ソ.bmp.
    Step(ID_FILE_PREV);
    Step(ID_FILE_PREV);
    EXPECT_EQ(Name(), SO ".bmp");
}

TEST_F(DoubleByteTest, SaveAsNamesKeepTrailBytesWhole) {
    ASSERT_TRUE(Open(m_strFolder + "\\" SO ".bmp"));
    Select(0, 0, 2, 2);
    // Typed 表\能 without extension: the name is 能, which gets ".png" and exists.
    m_prompts.PushFileAnswer({true, m_strFolder + "\\" NO, 2});
    m_prompts.PushAnswer(IDYES);
    Command(ID_FILE_SAVE_AS);
    // The proposed name is the whole two-byte character. Cut at the trail byte it would be empty
    // or half a character.
    EXPECT_EQ(m_prompts.m_records[0].file.strFileName, SO);
    ASSERT_EQ(Asked(), 2u);
    EXPECT_EQ(LastText(), kAskOverwrite);
    CDib saved;
    ASSERT_EQ(saved.Load((m_strFolder + "\\" NO ".png").c_str()), kDibOk);
    // The file held a picture 5 wide before, so a width of 2 shows that the selection replaced it.
    EXPECT_EQ(saved.Width(), 2);

    // A name ending in 表 ("...\x95\x5C"): no folder hides in its trail byte.
    m_prompts.PushFileAnswer({true, m_strFolder + "\\" HYO, 1});
    // The name has no extension, so it gets ".bmp" added after the trail byte and stays in the
    // same folder.
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(skivtest::FileExists(m_strFolder + "\\" HYO ".bmp"));
}

}  // namespace
