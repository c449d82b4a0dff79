// Every door by which the window program takes a name from outside, each given
// the same names under code page 932: one the code page cannot hold (é, beside
// an e.png that the ANSI functions would take in its place), one that ends in
// "." (beside the name without it, which Windows opens instead), and a plain
// one. A door takes the plain one and refuses the others with their messages;
// nothing is opened in their place.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "InProcessShell.h"
#include "core/CodePageNames.h"
#include "core/Mbcs.h"
#include "folder/FolderNavigation.h"
#include "ui/Prompts.h"
#include "ui/ShellItems.h"

namespace {

// The item list of a folder's child as the folder browser makes it, by listing
// the folder (a name the shell would not parse, such as "b.png.", is listed all
// the same).
LPITEMIDLIST ChildItemList(const std::wstring& strFolder, const std::wstring& strName) {
    LPITEMIDLIST pidlFolder = ILCreateFromPathW(strFolder.c_str());
    IShellFolder* pDesktop = nullptr;
    IShellFolder* pFolder = nullptr;
    LPITEMIDLIST pidlFound = nullptr;
    if (pidlFolder && SUCCEEDED(SHGetDesktopFolder(&pDesktop)) &&
        SUCCEEDED(pDesktop->BindToObject(pidlFolder, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&pFolder)))) {
        IEnumIDList* pEnum = nullptr;
        if (pFolder->EnumObjects(nullptr, SHCONTF_FOLDERS, &pEnum) == S_OK && pEnum) {
            LPITEMIDLIST pidlChild = nullptr;
            while (!pidlFound && pEnum->Next(1, &pidlChild, nullptr) == S_OK) {
                STRRET name;
                wchar_t szName[MAX_PATH] = L"";
                if (SUCCEEDED(pFolder->GetDisplayNameOf(pidlChild, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) &&
                    SUCCEEDED(StrRetToBufW(&name, pidlChild, szName, MAX_PATH)) && strName == szName)
                    pidlFound = ILCombine(pidlFolder, pidlChild);
                ILFree(pidlChild);
            }
            pEnum->Release();
        }
        pFolder->Release();
    }
    if (pDesktop) pDesktop->Release();
    ILFree(pidlFolder);
    return pidlFound;
}

// What a door made of a name.
struct CTaken {
    std::string strName;  // the name the door gave, refused or not
    ENameProblem nProblem = ENameProblem::kNone;
};

class NameDoorsTest : public skivtest::CInProcessShellTest {
protected:
    void SetUp() override {
        if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
        StartApp();
        wchar_t szTemp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, szTemp), 0u);
        m_strTemp = szTemp;
        // Wine hands out the same process ids run after run: the name is
        // random, so that a folder another run could not remove is no obstacle.
        std::random_device rd;
        m_strDir = m_strTemp + L"skiv_doors_" + std::to_wstring(rd()) + L"_" + std::to_wstring(rd());
        ASSERT_TRUE(CreateDirectoryW(m_strDir.c_str(), nullptr));
        std::string strDir;
        ASSERT_EQ(PathFromWide(m_strDir.c_str(), strDir), ENameProblem::kNone);
        m_strDirAnsi = strDir;
        // The stand-ins the ANSI functions would take: e.png for é.png, b.png for b.png.
        for (const wchar_t* pszName : {L"e.png", L"\u00e9.png", L"b.png", L"b.png.", L"\u8868.bmp"}) {
            const std::string strBmp = skivtest::TempPath("skiv_doors_src.bmp");
            skivtest::WriteBmp24(strBmp, 4, 3, [](int, int) { return RGB(1, 2, 3); });
            const std::wstring strTarget = L"\\\\?\\" + m_strDir + L"\\" + pszName;
            std::string strAnsiBmp = strBmp;
            ASSERT_TRUE(CopyFileW(SystemCodePage().ToWide(strAnsiBmp).c_str(), strTarget.c_str(), FALSE));
            DeleteFileA(strBmp.c_str());
        }
    }
    void TearDown() override {
        StopApp();
        if (!m_strDir.empty()) {
            // An opened picture made the folder current, which keeps it from
            // being removed; whatever a door wrote goes with it.
            SetCurrentDirectoryW(m_strTemp.c_str());
            const std::wstring strLong = L"\\\\?\\" + m_strDir;
            WIN32_FIND_DATAW fd;
            HANDLE hFind = FindFirstFileW((strLong + L"\\*").c_str(), &fd);
            if (hFind != INVALID_HANDLE_VALUE) {
                do {
                    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                        DeleteFileW((strLong + L"\\" + fd.cFileName).c_str());
                } while (FindNextFileW(hFind, &fd));
                FindClose(hFind);
            }
            RemoveDirectoryW(strLong.c_str());
        }
    }
    std::wstring Wide(const wchar_t* pszName) const { return m_strDir + L"\\" + pszName; }

    std::wstring m_strTemp;  // the temporary folder, with its "\\"
    std::wstring m_strDir;
    std::string m_strDirAnsi;
};

TEST_F(NameDoorsTest, EachDoorRefusesWhatTheCodePageOrWindowsWouldChange) {
    struct CCase {
        const wchar_t* pszName;
        ENameProblem nProblem;
        const char* pszAnsiName;  // the name as the door gives it
    };
    const CCase cases[] = {
        {L"\u00e9.png", ENameProblem::kCodePage, "?.png"},
        {L"b.png.", ENameProblem::kTrailing, "b.png."},
        {L"\u8868.bmp", ENameProblem::kNone, "\x95\x5c.bmp"},
    };
    using Door = std::function<CTaken(const std::wstring& strPath, const std::string& strName)>;
    const std::pair<const char*, Door> doors[] = {
        {"the folder listing",
         [this](const std::wstring&, const std::string& strName) {
             CTaken taken;
             std::vector<CFolderEntry> entries;
             EXPECT_TRUE(ListFolder(m_strDirAnsi, entries));
             for (const CFolderEntry& e : entries)
                 if (e.strName == strName) taken = {e.strName, e.nNameProblem};
             return taken;
         }},
        {"the command line",
         [this](const std::wstring& strPath, const std::string&) {
             std::wstring strExe = L"skiv.exe", strArg = strPath;
             wchar_t* argv[] = {&strExe[0], &strArg[0]};
             CCommandLineInfo info;
             m_pApp->ParseCommandLine(info, 2, argv);
             EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
             return CTaken{MbcsFileNamePart(info.m_strFileName), info.m_nNameProblem};
         }},
        {"the Open and Save As dialogs (also the batch dialog's file list)",
         [this](const std::wstring& strPath, const std::string&) {
             std::wstring strBuffer = strPath + L'\0' + L'\0';
             CChosenFiles chosen;
             SplitChosenFiles(strBuffer.c_str(), false, chosen);
             if (!chosen.files.empty()) return CTaken{MbcsFileNamePart(chosen.files[0]), ENameProblem::kNone};
             EXPECT_EQ(chosen.refused.size(), 1u);
             return chosen.refused.empty()
                        ? CTaken{}
                        : CTaken{MbcsFileNamePart(chosen.refused[0].first), chosen.refused[0].second};
         }},
        {"a choice of several in the batch dialog's file chooser",
         [this](const std::wstring& strPath, const std::string&) {
             const std::wstring strName = strPath.substr(m_strDir.size() + 1);
             std::wstring strBuffer = m_strDir + L'\0' + L"e.png" + L'\0' + strName + L'\0' + L'\0';
             CChosenFiles chosen;
             SplitChosenFiles(strBuffer.c_str(), true, chosen);
             EXPECT_FALSE(chosen.files.empty());
             if (!chosen.files.empty()) EXPECT_EQ(MbcsFileNamePart(chosen.files[0]), "e.png");
             if (chosen.files.size() == 2) return CTaken{MbcsFileNamePart(chosen.files[1]), ENameProblem::kNone};
             return chosen.refused.empty()
                        ? CTaken{}
                        : CTaken{MbcsFileNamePart(chosen.refused[0].first), chosen.refused[0].second};
         }},
        {"the folder browser (the batch dialog's folders)",
         [this](const std::wstring& strPath, const std::string&) {
             // A folder of that name: its item list as the browser hands it back.
             const std::wstring strParent = m_strDir + L"\\folders";
             CreateDirectoryW(strParent.c_str(), nullptr);
             const std::wstring strFolder = L"\\\\?\\" + strParent + strPath.substr(m_strDir.size());
             EXPECT_TRUE(CreateDirectoryW(strFolder.c_str(), nullptr));
             CTaken taken;
             LPITEMIDLIST pidl = ChildItemList(strParent, strPath.substr(m_strDir.size() + 1));
             std::string strGot;
             EXPECT_TRUE(pidl != nullptr && PathFromItemList(pidl, strGot, taken.nProblem));
             ILFree(pidl);
             RemoveDirectoryW(strFolder.c_str());
             RemoveDirectoryW(strParent.c_str());
             taken.strName = MbcsFileNamePart(strGot);
             return taken;
         }},
        {"a dropped file",
         [this](const std::wstring& strPath, const std::string&) {
             const size_t cb = sizeof(DROPFILES) + (strPath.size() + 2) * sizeof(wchar_t);
             HGLOBAL h = ::GlobalAlloc(GHND, cb);
             auto* p = static_cast<DROPFILES*>(::GlobalLock(h));
             p->pFiles = sizeof(DROPFILES);
             p->fWide = TRUE;
             std::memcpy(p + 1, strPath.c_str(), (strPath.size() + 1) * sizeof(wchar_t));
             ::GlobalUnlock(h);
             const size_t nAsked = m_prompts.m_records.size();
             m_pFrame->OnDropFiles(static_cast<HDROP>(h));
             CTaken taken;
             if (m_prompts.m_records.size() > nAsked) {
                 const std::string& strText = m_prompts.m_records.back().strText;
                 const size_t nBreak = strText.find("\n\n");
                 taken.strName = MbcsFileNamePart(strText.substr(0, nBreak));
                 const std::string strMessage = nBreak == std::string::npos ? "" : strText.substr(nBreak + 2);
                 for (const ENameProblem n : {ENameProblem::kCodePage, ENameProblem::kTrailing})
                     if (strMessage == NameProblemMessage(n)) taken.nProblem = n;
                 EXPECT_TRUE(m_pDoc->m_picture.IsEmpty()) << "another file was opened in its place";
             } else {
                 EXPECT_FALSE(m_pDoc->m_picture.IsEmpty());
                 taken.strName = MbcsFileNamePart(m_pDoc->GetPathName());
             }
             m_pDoc->DeleteContents();
             return taken;
         }},
    };
    LoadDefaultSettings();
    OpenFirstDocument(false);
    for (const auto& door : doors) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(door.first) + ": " + c.pszAnsiName);
            const CTaken taken = door.second(Wide(c.pszName), c.pszAnsiName);
            EXPECT_EQ(taken.nProblem, c.nProblem);
            EXPECT_EQ(taken.strName, c.pszAnsiName);
        }
    }
}

// Started with such a name, the window program says so and comes up without a
// picture, as after one it cannot read.
TEST_F(NameDoorsTest, StartedWithSuchANameTheProgramComesUpWithout) {
    LoadDefaultSettings();
    m_pApp->AddDocTemplate(MakeSkivDocTemplate<CMainFrame, CBMPSkivView>(*m_pApp, *m_pApp, m_prompts));
    std::wstring strExe = L"skiv.exe", strArg = Wide(L"\u00e9.png");
    wchar_t* argv[] = {&strExe[0], &strArg[0]};
    CCommandLineInfo info;
    m_pApp->ParseCommandLine(info, 2, argv);
    EXPECT_TRUE(m_pApp->StartWithCommandLine(info));
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText,
              m_strDirAnsi + "\\?.png\n\n" + NameProblemMessage(ENameProblem::kCodePage));
    EXPECT_FALSE(m_pApp->m_bPendingFile);
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
}

}  // namespace
