#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CoreTempDir.h"
#include "ShiftJisScope.h"
#include "core/Platform.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using skivtest::CTempDir;
using skivtest::FileExists;
using skivtest::ReadWholeFile;
using skivtest::WriteWholeFile;

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd', 0, 1, 2};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!', 9, 8, 7, 6};

TEST(SafeFileTest, CommitReplacesTargetAndLeavesNoTemporary) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string strTarget = dir.Path("out.bin");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        EXPECT_EQ(CSafeFileWriter::FolderOf(w.TempPath().c_str()), dir.Dir());
        ASSERT_TRUE(w.Write(kNew.data(), 3));
        ASSERT_TRUE(w.Write(kNew.data() + 3, kNew.size() - 3));
        // Until the commit the target is the old file.
        std::vector<uint8_t> now;
        ASSERT_TRUE(ReadWholeFile(strTarget, now));
        EXPECT_EQ(now, kOld);
        ASSERT_TRUE(w.Commit());
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
}

TEST(SafeFileTest, CommitCreatesNewTarget) {
    CTempDir dir;
    std::string strTarget = dir.Path("fresh.bin");
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    ASSERT_TRUE(w.Commit());
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
}

// A file to keep is never replaced: not one there at the start, and not one that
// another program saves while this one writes its temporary.
TEST(SafeFileTest, AFileToKeepStaysWhenEverItCame) {
    CTempDir dir;
    const std::string strTarget = dir.Path("out.bin");
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str(), ETargetFile::kKeep));
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        ASSERT_TRUE(WriteWholeFile(strTarget, kOld));  // the other program's save
        EXPECT_FALSE(w.Commit());
        EXPECT_TRUE(w.TargetTaken());
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kOld);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
    {
        CSafeFileWriter w;
        EXPECT_FALSE(w.Open(strTarget.c_str(), ETargetFile::kKeep));
        EXPECT_TRUE(w.TargetTaken());
        EXPECT_EQ(w.Stream(), nullptr);
    }
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kOld);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
    // Where nothing comes, the file is written as ever; a failure for another
    // reason is no file kept.
    const std::string strFresh = dir.Path("fresh.bin");
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strFresh.c_str(), ETargetFile::kKeep));
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        EXPECT_TRUE(w.Commit());
        EXPECT_FALSE(w.TargetTaken());
        EXPECT_FALSE(w.Open(dir.Path("missing/x.bin").c_str(), ETargetFile::kKeep));
        EXPECT_FALSE(w.TargetTaken());
    }
    ASSERT_TRUE(ReadWholeFile(strFresh, now));
    EXPECT_EQ(now, kNew);
}

TEST(SafeFileTest, AbandonAndDestructorKeepOldFile) {
    CTempDir dir;
    std::string strTarget = dir.Path("out.bin");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        w.Abandon();
        EXPECT_FALSE(w.Commit());
    }
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        // Destroyed without a commit.
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kOld);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
}

TEST(SafeFileTest, OpenFailsInMissingFolder) {
    CTempDir dir;
    std::string strTarget = dir.Path("missing/out.bin");
    CSafeFileWriter w;
    EXPECT_FALSE(w.Open(strTarget.c_str()));
    EXPECT_EQ(w.Stream(), nullptr);
    EXPECT_FALSE(w.Write(kNew.data(), 1));
    EXPECT_FALSE(w.Commit());
    EXPECT_TRUE(dir.List().empty());
}

TEST(SafeFileTest, StreamErrorFailsCommitAndKeepsOldFile) {
    CTempDir dir;
    std::string strTarget = dir.Path("out.bin");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    // A write error met by a stream user (libpng writes through the stream, not
    // through the writer): the bytes still buffered cannot reach the file.
    skivtest::CloseFileUnderStream(w.Stream());
    EXPECT_FALSE(w.Commit());
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kOld);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
}

TEST(SafeFileTest, ReplaceFailureRemovesTemporary) {
    // A folder takes the target's name while the temporary is written: it can
    // never be moved over it.
    CTempDir dir;
    std::string strTarget = dir.Path("sub");
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(skivtest::MakeFolder(strTarget));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(dir.List(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(skivtest::RemoveFolder(strTarget));
}

TEST(SafeFileTest, TargetThatCannotBeWrittenIsRefusedAtOpen) {
    // A folder of that name: refused before anything is written, as creating the
    // file would be, and never replaced.
    CTempDir dir;
    std::string strFolder = dir.Path("sub");
    ASSERT_TRUE(skivtest::MakeFolder(strFolder));
    {
        CSafeFileWriter w;
        EXPECT_FALSE(w.Open(strFolder.c_str()));
        EXPECT_EQ(w.Stream(), nullptr);
        EXPECT_FALSE(w.Commit());
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(skivtest::RemoveFolder(strFolder));
}

// A read-only file in a folder the process may write: refused before anything is
// written, and never replaced, although a rename would replace it; a writable
// file beside it is replaced. False, with the reason in strWhy, otherwise.
bool ReadOnlyRefusedBesideAWritableOne(const CTempDir& dir, std::string& strWhy) {
    const std::string strLocked = dir.Path("locked.bin"), strOpen = dir.Path("open.bin");
    CSafeFileWriter locked;
    if (locked.Open(strLocked.c_str())) {
        locked.Write(kNew.data(), kNew.size());
        locked.Commit();
        strWhy = "the read-only file was opened for replacing";
    }
    std::vector<uint8_t> now;
    if (strWhy.empty() && (!ReadWholeFile(strLocked, now) || now != kOld)) strWhy = "the read-only file changed";
    CSafeFileWriter writable;
    if (strWhy.empty() &&
        !(writable.Open(strOpen.c_str()) && writable.Write(kNew.data(), kNew.size()) && writable.Commit()))
        strWhy = "the writable file beside it was not replaced";
    return strWhy.empty();
}

// Natively the file's write permission decides, which a superuser has for every
// file: as root the case runs in a child that has become the unprivileged user
// nobody, and is skipped where no child can become it. The Windows build refuses
// the read-only attribute whatever the process may write (root under Wine may).
TEST(SafeFileTest, ReadOnlyTargetIsRefusedAtOpen) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    ASSERT_TRUE(WriteWholeFile(dir.Path("locked.bin"), kOld));
    ASSERT_TRUE(WriteWholeFile(dir.Path("open.bin"), kOld));
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir.Path("locked.bin"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
    ASSERT_FALSE(ec);
#ifndef _WIN32
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        // The folder and both files become the user's; the child then becomes it.
        auto become = [&] {
            return chown(dir.Dir().c_str(), kNobody, kNobody) == 0 &&
                   chown(dir.Path("locked.bin").c_str(), kNobody, kNobody) == 0 &&
                   chown(dir.Path("open.bin").c_str(), kNobody, kNobody) == 0 && setgroups(0, nullptr) == 0 &&
                   setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
        };
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) std::_Exit(become() ? 0 : 1);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            GTEST_SKIP() << "no child process can become the unprivileged user " << kNobody;
        EXPECT_EXIT(
            {
                std::string strWhy;
                if (!become()) std::_Exit(2);
                const bool bRefused = ReadOnlyRefusedBesideAWritableOne(dir, strWhy);
                std::fprintf(stderr, "%s", strWhy.c_str());
                std::_Exit(bRefused ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "^$")
            << "as the user nobody";
        return;
    }
#endif
    std::string strWhy;
    EXPECT_TRUE(ReadOnlyRefusedBesideAWritableOne(dir, strWhy)) << strWhy;
    fs::permissions(dir.Path("locked.bin"), fs::perms::owner_write, fs::perm_options::add, ec);
}

struct FolderCase {
    const char* pszPath;
    const char* pszFolder;
};

TEST(SafeFileTest, FolderOfIsDoubleByteAware) {
    const skivtest::CShiftJisScope shiftJis;
    const FolderCase cases[] = {
        {"a.bmp", ""},
        {"C:\\x\\a.bmp", "C:\\x\\"},
        {"/tmp/x/a.bmp", "/tmp/x/"},
        {"C:a.bmp", "C:"},
        {"dir\\sub/a.bmp", "dir\\sub/"},
        // 表 is 0x95 0x5C in Shift-JIS: its trail byte is no separator.
        {"C:\\\x95\x5C.bmp", "C:\\"},
        {"C:\\\x95\x5C\\a.bmp", "C:\\\x95\x5C\\"},
        {"\x95\x5C", ""},
        // A lead byte at the very end has no trail byte to swallow.
        {"x\\\x95", "x\\"},
    };
    for (const FolderCase& c : cases) EXPECT_EQ(CSafeFileWriter::FolderOf(c.pszPath), c.pszFolder) << c.pszPath;
}

#ifndef _WIN32
// Native paths are UTF-8, whose bytes of a multi-byte character are all above
// 0x7F: read as Shift-JIS, 像 (E5 83 8F) would swallow the "/" after it, and the
// temporary would be made one folder up, on what may be another file system.
TEST(SafeFileTest, FolderOfNativeUtf8Paths) {
    const FolderCase cases[] = {
        {"/tmp/x/\xE5\x83\x8F/out.bmp", "/tmp/x/\xE5\x83\x8F/"},  // 像
        {"\xE8\xA1\xA8/\xE8\xA1\xA8.bmp", "\xE8\xA1\xA8/"},       // 表/表.bmp
        {"/a/\xE3\x82\xBD\xE3\x83\x8E", "/a/"},                   // ソノ
    };
    for (const FolderCase& c : cases) EXPECT_EQ(CSafeFileWriter::FolderOf(c.pszPath), c.pszFolder) << c.pszPath;
}

TEST(SafeFileTest, TemporaryLandsInUtf8Folder) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strSub = dir.Path("\xE5\x83\x8F");  // 像
    ASSERT_TRUE(skivtest::MakeFolder(strSub));
    const std::string strTarget = strSub + "/out.bin";
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        EXPECT_EQ(w.TempPath().substr(0, strSub.size() + 1), strSub + "/");
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        ASSERT_TRUE(w.Commit());
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"\xE5\x83\x8F"});
}
#endif

TEST(SafeFileTest, TemporaryLandsInDoubleByteFolder) {
    const skivtest::CShiftJisScope shiftJis;
    CTempDir dir;
    // A folder whose name ends in 表 (trail byte 0x5C).
    std::string strSub = dir.Path("\x95\x5C");
    if (!skivtest::MakeFolder(strSub)) GTEST_SKIP() << "no double-byte names here";
    std::string strTarget = strSub + "\\out.bin";
#ifndef _WIN32
    strTarget = strSub + "/out.bin";
#endif
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        EXPECT_EQ(CSafeFileWriter::FolderOf(w.TempPath().c_str()), CSafeFileWriter::FolderOf(strTarget.c_str()));
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        ASSERT_TRUE(w.Commit());
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
    std::remove(strTarget.c_str());
    EXPECT_TRUE(skivtest::RemoveFolder(strSub));
}

// Batch workers save side by side into one folder: every writer must get a
// temporary of its own, or two pictures would be written into one file.
TEST(SafeFileTest, WritersOnSeveralThreadsKeepTheirOwnTemporaries) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 40;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i) {
                const std::string strTarget = dir.Path("out" + std::to_string(t) + "_" + std::to_string(i) + ".bin");
                const std::string strBody = strTarget + std::string(1000, static_cast<char>('a' + t));
                CSafeFileWriter w;
                if (!w.Open(strTarget.c_str()) || !w.Write(strBody.data(), strBody.size()) || !w.Commit())
                    ++failures[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    int nFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Dir())) {
        ++nFiles;
        const std::string strName = e.path().filename().string();
        EXPECT_EQ(strName.rfind("~skv", 0), std::string::npos) << "temporary left: " << strName;
    }
    EXPECT_EQ(nFiles, kThreads * kFilesEach);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFilesEach; ++i) {
            const std::string strTarget = dir.Path("out" + std::to_string(t) + "_" + std::to_string(i) + ".bin");
            std::vector<uint8_t> body;
            ASSERT_TRUE(ReadWholeFile(strTarget, body));
            const std::string strBody = strTarget + std::string(1000, static_cast<char>('a' + t));
            EXPECT_EQ(std::string(body.begin(), body.end()), strBody) << strTarget;
        }
    }
}

TEST(SafeFileTest, TemporaryNamesAreKnownAsSuch) {
    const std::string strName = CSafeFileWriter::TemporaryName(0x1234, 7);
    EXPECT_EQ(strName, "~skv0000123400000007.tmp");
    EXPECT_NE(CSafeFileWriter::TemporaryName(0x1235, 7), strName);  // another process
    struct Case {
        const char* pszName;
        bool bOurs;
    } cases[] = {
        {"~skv0000123400000007.tmp", true},
        {"~skv0123456789ab.tmp", true},  // the earlier name: a clock, an address, a counter
        {"~SKVABCDEF.TMP", true},
        {"~skv.tmp", false},
        {"~skvnotes.tmp", false},
        {"~skv0123.tmp.bmp", false},
        {"skv0123.tmp", false},
        {"~skv0123.bmp", false},
        {"a.bmp", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CSafeFileWriter::IsTemporaryName(c.pszName), c.bOurs) << c.pszName;
}

// Another process's writer may have taken a name a moment ago: the temporary is
// made only where nothing is, never by opening what is there.
TEST(SafeFileTest, ATemporaryIsNeverMadeOverAnExistingFile) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strTaken = dir.Path("taken.tmp");
    ASSERT_TRUE(WriteWholeFile(strTaken, kOld));
    bool bNameTaken = false;
    EXPECT_EQ(PlatformCreateTemporary(strTaken.c_str(), dir.Path("out.bin").c_str(), bNameTaken), nullptr);
    EXPECT_TRUE(bNameTaken);
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTaken, now));
    EXPECT_EQ(now, kOld);

    // A folder that is not there: no name would do.
    bNameTaken = true;
    EXPECT_EQ(PlatformCreateTemporary(dir.Path("missing/t.tmp").c_str(), dir.Path("out.bin").c_str(), bNameTaken),
              nullptr);
    EXPECT_FALSE(bNameTaken);
}

// The writer's next names taken by someone else: it passes over them, leaves
// them as they are, and writes its own.
TEST(SafeFileTest, WriterPassesOverTakenNames) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strTarget = dir.Path("out.bin");
    unsigned nNext = 0;
    {
        CSafeFileWriter w;
        ASSERT_TRUE(w.Open(strTarget.c_str()));
        const std::string strName = w.TempPath().substr(dir.Dir().size());
        ASSERT_TRUE(CSafeFileWriter::IsTemporaryName(strName)) << strName;
        EXPECT_EQ(strName.substr(4, 8), CSafeFileWriter::TemporaryName(PlatformProcessId(), 0).substr(4, 8));
        nNext = static_cast<unsigned>(std::stoul(strName.substr(12, 8), nullptr, 16)) + 1;
    }
    std::vector<std::string> taken;
    for (unsigned i = 0; i < 5; ++i) {
        taken.push_back(dir.Path(CSafeFileWriter::TemporaryName(PlatformProcessId(), nNext + i)));
        ASSERT_TRUE(WriteWholeFile(taken.back(), kOld));
    }
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    ASSERT_TRUE(w.Commit());
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
    for (const std::string& strTaken : taken) {
        ASSERT_TRUE(ReadWholeFile(strTaken, now)) << strTaken;
        EXPECT_EQ(now, kOld) << strTaken;
    }
}

#ifndef _WIN32
mode_t ModeOf(const std::string& strPath) {
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The process's umask set for as long as the object lives, put back however the
// test ends.
class CUmaskScope {
public:
    explicit CUmaskScope(mode_t nMask) : m_nBefore(umask(nMask)) {}
    ~CUmaskScope() { umask(m_nBefore); }
    CUmaskScope(const CUmaskScope&) = delete;
    CUmaskScope& operator=(const CUmaskScope&) = delete;

private:
    mode_t m_nBefore;
};

// A private crop stays private when it is written again, and a shared one stays
// shared: the replacement has the bits of the file it replaces, whatever the umask.
TEST(SafeFileTest, ReplacementKeepsThePermissionBits) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const CUmaskScope umaskScope(022);
    for (mode_t nMode : {0600, 0640, 0604, 0666, 0700, 0400}) {
        const std::string strTarget = dir.Path("out" + std::to_string(nMode) + ".bin");
        ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
        ASSERT_EQ(chmod(strTarget.c_str(), nMode), 0);
        CSafeFileWriter w;
        // 0400: only a superuser may replace it.
        if (!w.Open(strTarget.c_str())) {
            EXPECT_EQ(nMode, 0400u);
            EXPECT_NE(geteuid(), 0u);
            continue;
        }
        // Never more open than the result, not even while it is written.
        EXPECT_EQ(ModeOf(w.TempPath()) & ~nMode, 0u) << std::oct << nMode;
        ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
        ASSERT_TRUE(w.Commit());
        EXPECT_EQ(ModeOf(strTarget), nMode) << std::oct << nMode;
    }
    // A new file gets what the umask leaves, as any program's new file.
    umask(027);
    const std::string strNew = dir.Path("new.bin");
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strNew.c_str()));
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(ModeOf(strNew), 0640u);
}

// A superuser replacing someone else's file gives the replacement back to its
// owner and group; anyone else cannot give files away.
TEST(SafeFileTest, ReplacementKeepsTheOwnerWhereTheProcessMayGiveIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only a superuser may give a file to another user";
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strTarget = dir.Path("theirs.bin");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    ASSERT_EQ(chown(strTarget.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(strTarget.c_str(), 0640), 0);
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    ASSERT_TRUE(w.Commit());
    struct stat st;
    ASSERT_EQ(stat(strTarget.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

}  // namespace
