// The batch engine with one worker and with several: every case's log and every
// output byte must be those of the one-worker run. The rules that several workers
// need (two targets naming one file met in target order, questions in target
// order with one "overwrite all" memory) are held to every time: the host holds
// a chosen earlier file at its load until the later one has either finished
// (the rule is missing) or been made to wait for it (the rule is there).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "BatchFixture.h"
#include "PngFixture.h"
#include "TestWatchdog.h"
#include "batch/BatchRun.h"
#include "batch/BatchTargets.h"
#include "core/ProcessorPool.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

namespace {

using skivtest::Join;

// A log whose stop flag is found set from a chosen look on: the run looks once
// before it takes each target, so "from the (k+1)-th look" stops after k files
// whatever the number of workers.
class CEngineLog : public skivtest::CTestLog {
public:
    bool IsStopped() const override {
        const size_t n = ++m_nLooks;
        return m_bStop || (m_nStopAtLook != 0 && n >= m_nStopAtLook);
    }
    size_t m_nStopAtLook = 0;  // 0: never
    mutable std::atomic<size_t> m_nLooks{0};
};

// A host for workers: answers from a queue, and holds one file at its load until
// another has finished its step or waits for an earlier one.
class CEngineHost : public IBatchHost {
public:
    bool PumpMessages() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pump after a save ends that worker's file.
        auto it = m_current.find(std::this_thread::get_id());
        if (it != m_current.end()) {
            m_nInMemory -= Memory(it->second);
            m_ended.push_back(it->second);
            m_current.erase(it);
            m_wake.notify_all();
        }
        return true;
    }
    EOverwriteAnswer AskOverwrite(const std::string& strPath) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.push_back(strPath);
        if (m_answers.empty()) return EOverwriteAnswer::kNo;  // the test's own check sees the extra question
        const EOverwriteAnswer n = m_answers.front();
        m_answers.pop_front();
        return n;
    }
    void ShowIllegalFormat() override {}
    bool PathExists(const std::string& strPath) override { return PlatformPathExists(strPath.c_str()); }
    void OnLoad(const std::string& strSource) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A later file that got ahead (the rule is missing) waits until the file
        // held for it is in its load, so both are in flight together.
        for (const CHold& hold : m_holds)
            if (strSource == hold.strAwaited && !m_wake.wait_for(lock, kHoldLimit, [&] {
                    return std::find(m_loaded.begin(), m_loaded.end(), hold.strHeld) != m_loaded.end();
                }))
                ADD_FAILURE() << strSource << " waited in vain for " << hold.strHeld << " to be loaded";
        m_loaded.push_back(strSource);
        m_wake.notify_all();
        m_current[std::this_thread::get_id()] = strSource;
        m_nInMemory += Memory(strSource);
        // More than one picture in flight beyond the budget.
        if (m_current.size() > 1 && m_nInMemory > m_nBudget) m_overBudget.push_back(strSource);
        for (const CHold& hold : m_holds) {
            if (strSource != hold.strHeld) continue;
            if (!m_wake.wait_for(lock, kHoldLimit, [&] {
                    return std::find(m_ended.begin(), m_ended.end(), hold.strAwaited) != m_ended.end() ||
                           std::find(m_waited.begin(), m_waited.end(), hold.nAwaited) != m_waited.end();
                }))
                ADD_FAILURE() << hold.strHeld << " was held in vain: " << hold.strAwaited
                              << " neither finished nor waited for it";
        }
    }
    void OnTargetWaits(size_t nTarget) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waited.push_back(nTarget);
        m_wake.notify_all();
    }

    std::vector<size_t> Waited() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waited;
    }

    // Holds strHeld's load until target nAwaited (source strAwaited) is done or
    // waits; that target's load does not begin before strHeld's.
    void Hold(const std::string& strHeld, size_t nAwaited, const std::string& strAwaited) {
        m_holds.push_back({strHeld, nAwaited, strAwaited});
    }

    std::deque<EOverwriteAnswer> m_answers;
    std::vector<std::string> m_asked;
    // Pictures' sizes by source (the rest take 1) and the budget, which the run
    // is given as its memory policy; the sources that started while others were
    // in flight beyond the budget.
    uint64_t Memory(const std::string& strSource) const {
        auto it = m_memory.find(strSource);
        return it == m_memory.end() ? 1 : it->second;
    }
    std::map<std::string, uint64_t> m_memory;
    uint64_t m_nBudget = UINT64_MAX;
    std::vector<std::string> m_overBudget;

private:
    // A broken engine may never let a held file go on: the test fails rather
    // than hangs, long after any sound run has let it go.
    static constexpr std::chrono::seconds kHoldLimit{20};

    struct CHold {
        std::string strHeld;
        size_t nAwaited;
        std::string strAwaited;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::thread::id, std::string> m_current;
    std::vector<std::string> m_ended;
    std::vector<size_t> m_waited;
    std::vector<CHold> m_holds;
    std::vector<std::string> m_loaded;
    uint64_t m_nInMemory = 0;
};

// What one run left: its log, its questions, its result and every output file.
struct CRunOutcome {
    std::string strLog;
    std::vector<std::string> asked;
    int nSaved = 0;
    int nFailed = 0;
    bool bLastResult = true;
    size_t nFinished = 0;
    std::map<std::string, std::vector<uint8_t>> outputs;  // name in the save folder -> bytes
    std::map<std::string, std::vector<uint8_t>> inputs;   // and in the target folder
};

class BatchEngineTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    // The case's files, made afresh in the same folders before every run.
    struct CCase {
        const char* pszName;
        std::function<void(BatchEngineTest&)> makeFiles;
        std::function<void(BatchEngineTest&, CBatchRequest&)> request;
        std::vector<EOverwriteAnswer> answers;
        size_t nStopAtLook;
        // The hold that makes a missing ordering rule show every time: the
        // earlier target's source, the later target and its source.
        std::function<void(BatchEngineTest&, CEngineHost&)> hold;
    };

    std::string In(const std::string& s) const { return Join(m_strIn, s); }
    std::string Out(const std::string& s) const { return Join(m_strOut, s); }

    // A request for the 16 x 16 gradient pictures NAME.bmp of names, made in a new
    // folder in, cropped to 8 x 8 into a new folder out.
    CBatchRequest GradientFilesRequest(const std::vector<std::string>& names) {
        m_strIn = m_dir.Folder("in");
        m_strOut = m_dir.Folder("out");
        CBatchRequest request;
        request.bFolderMode = false;
        request.options.strSaveFolder = m_strOut;
        request.options.rcSelection = CRect(0, 0, 8, 8);
        for (const std::string& strName : names) {
            request.files.push_back(In(strName + ".bmp"));
            EXPECT_TRUE(skivtest::WriteGradientBmp(request.files.back(), 16, 16, strName[0] + strName.back()));
        }
        return request;
    }

    static std::map<std::string, std::vector<uint8_t>> Files(const std::string& strFolder) {
        std::map<std::string, std::vector<uint8_t>> files;
        std::vector<CFolderEntry> entries;
        ListFolder(strFolder, entries);
        for (const CFolderEntry& e : entries)
            if (!e.bFolder) files[e.strName] = skivtest::FileBytes(Join(strFolder, e.strName));
        return files;
    }

    // pSeen: the run's host, kept until the next run.
    CRunOutcome RunCase(const CCase& c, int nWorkers, CEngineHost** pSeen = nullptr) {
        // The same folder names for every run, so the logs compare as they are.
        const std::string strRun = "run";
        std::error_code ec;
        std::filesystem::remove_all(m_dir.Path(strRun), ec);
        m_dir.Folder(strRun);
        m_strIn = m_dir.Folder(Join(strRun, "in"));
        m_strOut = m_dir.Folder(Join(strRun, "out"));
        skivtest::MakeGradient(m_picture, 40, 30);
        c.makeFiles(*this);

        CBatchRequest request;
        request.bFolderMode = false;
        request.options.strSaveFolder = m_strOut;
        request.options.strSuffix = "_s";
        request.options.pPicture = &m_picture;
        request.options.rcSelection = CRect(5, 5, 25, 20);
        c.request(*this, request);

        CEngineLog log;
        log.m_nStopAtLook = c.nStopAtLook;
        m_pHost = std::make_unique<CEngineHost>();
        CEngineHost& host = *m_pHost;
        if (pSeen) *pSeen = m_pHost.get();
        host.m_answers.assign(c.answers.begin(), c.answers.end());
        if (nWorkers > 1 && c.hold) c.hold(*this, host);
        request.memory.pictureBytes = [&host](const std::string& strSource) { return host.Memory(strSource); };
        request.memory.nBudget = host.m_nBudget;
        EXPECT_EQ(ValidateBatchRequest(request), EBatchProblem::kNone);
        const CBatchRunResult r = RunBatch(request, log, host, nWorkers);

        CRunOutcome o;
        o.strLog = log.m_strText;
        o.asked = host.m_asked;
        o.nSaved = r.nSaved;
        o.nFailed = r.nFailed;
        o.bLastResult = r.bLastResult;
        o.nFinished = log.m_nFinished;
        o.outputs = Files(m_strOut);
        o.inputs = Files(m_strIn);
        EXPECT_TRUE(log.m_bStop);
        EXPECT_EQ(log.m_nRunOver, 1);
        return o;
    }

    skivtest::CTestWatchdog m_watchdog;  // a worker left waiting fails the test by name
    skivtest::CBatchDir m_dir;
    std::string m_strIn, m_strOut;
    CDib m_picture;
    std::unique_ptr<CEngineHost> m_pHost;
};

TEST_F(BatchEngineTest, SeveralWorkersGiveTheOneWorkerRunsLogAndBytes) {
    using T = BatchEngineTest;
    const CCase cases[] = {
        {"saved, failed and skipped files",
         [](T& t) {
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("a.bmp"), 40, 30, 1));
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("wide.bmp"), 41, 30, 2));  // another size
             ASSERT_TRUE(skivtest::WriteWholeFile(t.In("broken.bmp"), {'B', 'M', '1'}));
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("b.bmp"), 40, 30, 3));
             ASSERT_TRUE(skivtest::WriteWholeFile(t.Out("b_s.bmp"), {'o', 'l', 'd'}));  // answered no
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("c.bmp"), 40, 30, 4));
             for (int i = 0; i < 8; ++i)
                 ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("n" + std::to_string(i) + ".bmp"), 40, 30, 10 + i));
         },
         [](T& t, CBatchRequest& r) {
             r.options.conditions.bConditions = true;
             r.options.conditions.bSizeEqual = true;
             for (const char* n : {"a.bmp", "wide.bmp", "broken.bmp", "missing.bmp", "b.bmp", "c.bmp"})
                 r.files.push_back(t.In(n));
             for (int i = 0; i < 8; ++i) r.files.push_back(t.In("n" + std::to_string(i) + ".bmp"));
         },
         {EOverwriteAnswer::kNo},
         0,
         nullptr},
        {"two targets with one output: the later writes last",
         [](T& t) {
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("a.bmp"), 40, 30, 1));
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("x.bmp"), 40, 30, 5));
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("a.png"), 40, 30, 2));  // a BMP all the same
         },
         [](T& t, CBatchRequest& r) {
             // a.bmp and a.png both make a_s.bmp.
             r.files = {t.In("a.bmp"), t.In("x.bmp"), t.In("a.png")};
         },
         {EOverwriteAnswer::kYes},
         0,
         [](T& t, CEngineHost& h) { h.Hold(t.In("a.bmp"), 2, t.In("a.png")); }},
        {"a target whose source is an earlier target's output waits for it",
         [](T& t) {
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("a.bmp"), 40, 30, 1));
             ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("a_s.bmp"), 40, 30, 9));  // the old output
         },
         [](T& t, CBatchRequest& r) {
             r.options.strSaveFolder = t.m_strIn;
             r.files = {t.In("a.bmp"), t.In("a_s.bmp")};
         },
         {EOverwriteAnswer::kYes},
         0,
         [](T& t, CEngineHost& h) { h.Hold(t.In("a.bmp"), 1, t.In("a_s.bmp")); }},
        {"a stop after three files",
         [](T& t) {
             for (int i = 0; i < 12; ++i)
                 ASSERT_TRUE(skivtest::WriteGradientBmp(t.In("f" + std::to_string(i) + ".bmp"), 40, 30, i));
         },
         [](T& t, CBatchRequest& r) {
             for (int i = 0; i < 12; ++i) r.files.push_back(t.In("f" + std::to_string(i) + ".bmp"));
         },
         {},
         4,
         nullptr},
        {"an empty folder",
         [](T&) {},
         [](T& t, CBatchRequest& r) {
             r.bFolderMode = true;
             r.strTargetFolder = t.m_strIn;
             r.strPatternText = "*.bmp;";
         },
         {},
         0,
         nullptr},
        {"a question answered すべて上書き holds for every later file",
         [](T& t) {
             for (const char* n : {"a", "b", "c", "d", "e"}) {
                 ASSERT_TRUE(skivtest::WriteGradientBmp(t.In(std::string(n) + ".bmp"), 40, 30, n[0]));
                 ASSERT_TRUE(skivtest::WriteWholeFile(t.Out(std::string(n) + "_s.bmp"), {'o', 'l', 'd'}));
             }
         },
         [](T& t, CBatchRequest& r) {
             r.bFolderMode = false;
             for (const char* n : {"a", "b", "c", "d", "e"}) r.files.push_back(t.In(std::string(n) + ".bmp"));
         },
         {EOverwriteAnswer::kAll},
         0,
         [](T& t, CEngineHost& h) { h.Hold(t.In("a.bmp"), 1, t.In("b.bmp")); }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CRunOutcome one = RunCase(c, 1);
        for (int nWorkers : {2, 4}) {
            SCOPED_TRACE(nWorkers);
            const CRunOutcome several = RunCase(c, nWorkers);
            EXPECT_EQ(several.strLog, one.strLog);
            EXPECT_EQ(several.asked, one.asked);
            EXPECT_EQ(several.nSaved, one.nSaved);
            EXPECT_EQ(several.nFailed, one.nFailed);
            EXPECT_EQ(several.bLastResult, one.bLastResult);
            EXPECT_EQ(several.nFinished, one.nFinished);
            EXPECT_TRUE(several.outputs == one.outputs) << "the outputs differ";
            EXPECT_TRUE(several.inputs == one.inputs) << "the target folder differs";
        }
    }
}

// Pictures that would not fit the memory beside the files in flight wait for
// them; one too large for the budget alone runs alone. The host holds the file
// before each such picture until that one has finished (the rule is missing) or
// waits (the rule is there).
TEST_F(BatchEngineTest, FilesStartOnlyWhileTheirPicturesFitTheBudget) {
    const char* const names[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    const uint64_t sizes[] = {60, 60, 10, 10, 200, 10, 10, 10};
    auto makeFiles = [&](BatchEngineTest& t) {
        for (const char* n : names)
            ASSERT_TRUE(skivtest::WriteGradientBmp(t.In(std::string(n) + ".bmp"), 40, 30, n[1]));
    };
    auto request = [&](BatchEngineTest& t, CBatchRequest& r) {
        for (const char* n : names) r.files.push_back(t.In(std::string(n) + ".bmp"));
    };
    const CCase c = {"budget", makeFiles, request, {}, 0, [&](BatchEngineTest& t, CEngineHost& h) {
                         for (size_t i = 0; i < 8; ++i) h.m_memory[t.In(std::string(names[i]) + ".bmp")] = sizes[i];
                         h.m_nBudget = 100;
                         h.Hold(t.In("f0.bmp"), 1, t.In("f1.bmp"));
                         h.Hold(t.In("f3.bmp"), 4, t.In("f4.bmp"));
                     }};
    const CRunOutcome one = RunCase(c, 1);
    for (int nWorkers : {2, 4}) {
        SCOPED_TRACE(nWorkers);
        CEngineHost* pSeen = nullptr;
        const CRunOutcome several = RunCase(c, nWorkers, &pSeen);
        EXPECT_EQ(several.strLog, one.strLog);
        EXPECT_TRUE(several.outputs == one.outputs);
        ASSERT_NE(pSeen, nullptr);
        EXPECT_EQ(pSeen->m_overBudget, std::vector<std::string>{}) << "started beyond the budget";
    }
}

// An answer fixed whatever the file (the command line's --overwrite all or
// never) is no question put to anyone: a later file with an existing output goes
// on without waiting for the earlier ones. The host holds a.bmp until b.bmp has
// either finished (its save) or waited.
TEST_F(BatchEngineTest, AFixedAnswerWaitsForNoEarlierFile) {
    class CFixedHost : public CEngineHost {
    public:
        bool AsksOverwrite() const override { return false; }
    };
    CBatchRequest request = GradientFilesRequest({"a", "b"});
    request.options.strSuffix = "_s";
    for (const char* n : {"a", "b"})
        ASSERT_TRUE(skivtest::WriteWholeFile(Out(std::string(n) + "_s.bmp"), {'o', 'l', 'd'}));
    CEngineLog log;
    CFixedHost host;
    host.m_answers.assign(2, EOverwriteAnswer::kAll);
    host.Hold(In("a.bmp"), 1, In("b.bmp"));
    RunBatch(request, log, host, 2);
    EXPECT_EQ(host.Waited(), std::vector<size_t>{});
    // b.bmp's answer holds for a.bmp.
    EXPECT_EQ(host.m_asked, std::vector<std::string>{Out("b_s.bmp")});
}

// The progress line says how many files are printed, and says it while the log
// waits for the next file: the host holds file f2 at its load once the log has
// f1's text, until a progress of two files done comes after that text (bounded,
// so a missing progress fails the test instead of hanging it).
TEST_F(BatchEngineTest, TheProgressIsDrawnAfterEachFilesLogWhileTheNextIsAwaited) {
    class CSequenceLog : public CEngineLog {
    public:
        void AppendLog(const std::string& strText) override {
            CEngineLog::AppendLog(strText);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back("log " + strText);
            m_wake.notify_all();
        }
        void SetProgress(size_t n, size_t total) override {
            CEngineLog::SetProgress(n, total);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back("progress " + std::to_string(n - 1));
            m_wake.notify_all();
        }
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::vector<std::string> m_calls;
    };
    class CHoldHost : public CEngineHost {
    public:
        explicit CHoldHost(CSequenceLog& log) : m_log(log) {}
        void OnLoad(const std::string& strSource) override {
            CEngineHost::OnLoad(strSource);
            if (strSource != m_strHeld) return;
            std::unique_lock<std::mutex> lock(m_log.m_mutex);
            size_t nAppended = 0;  // the call after f1's log
            auto appended = [&] {
                for (size_t i = 0; i < m_log.m_calls.size(); ++i)
                    if (m_log.m_calls[i].rfind("log ", 0) == 0 &&
                        m_log.m_calls[i].find(m_strBefore) != std::string::npos) {
                        nAppended = i + 1;
                        return true;
                    }
                return false;
            };
            if (!m_log.m_wake.wait_for(lock, std::chrono::seconds(10), appended)) return;
            m_bDrawn = m_log.m_wake.wait_for(lock, std::chrono::seconds(10), [&] {
                for (size_t i = nAppended; i < m_log.m_calls.size(); ++i)
                    if (m_log.m_calls[i] == "progress 2") return true;
                return false;
            });
        }
        CSequenceLog& m_log;
        std::string m_strHeld, m_strBefore;
        bool m_bDrawn = false;
    };
    const CBatchRequest request = GradientFilesRequest({"f0", "f1", "f2", "f3"});
    CSequenceLog log;
    CHoldHost host(log);
    host.m_strHeld = In("f2.bmp");
    host.m_strBefore = In("f1.bmp");
    RunBatch(request, log, host, 2);
    EXPECT_TRUE(host.m_bDrawn) << "no progress after f1's log while f2 was awaited";
    std::string strCalls;
    for (const std::string& s : log.m_calls) strCalls += s + "\n";
    // The last file's log is followed by the end-of-run texts, not by a progress.
    EXPECT_EQ(std::count(log.m_calls.begin(), log.m_calls.end(), "progress 3"), 1) << strCalls;
    EXPECT_EQ(std::count(log.m_calls.begin(), log.m_calls.end(), "progress 4"), 0) << strCalls;
}

// Each worker holds its processor while it works, so that the helpers of the
// saves take only those the workers leave idle; the BMP saves here take none.
TEST_F(BatchEngineTest, EachWorkerHoldsItsProcessor) {
    class CIdleHost : public CEngineHost {
    public:
        explicit CIdleHost(CProcessorPool& pool) : m_pool(pool) {}
        void OnLoad(const std::string& strSource) override {
            {
                std::lock_guard<std::mutex> lock(m_idleMutex);
                m_idle.push_back(m_pool.Idle());
            }
            CEngineHost::OnLoad(strSource);
        }
        CProcessorPool& m_pool;
        std::mutex m_idleMutex;
        std::vector<int> m_idle;
    };
    CBatchRequest request = GradientFilesRequest({"p0", "p1", "p2", "p3", "p4", "p5"});
    CProcessorPool pool(4);
    request.options.pProcessors = &pool;
    CEngineLog log;
    CIdleHost host(pool);
    RunBatch(request, log, host, 3);
    ASSERT_EQ(host.m_idle.size(), 6u);
    for (int n : host.m_idle) EXPECT_LE(n, 3) << "a worker's processor was idle while it worked";
    EXPECT_EQ(pool.Idle(), 4);
}

// The workers' budget counts every picture the run can load: a plug-in's
// format, which no header here tells, by the guess the log window uses too.
TEST(BatchPictureMemory, CountsPlugInFormatsByTheirFileSize) {
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strOther = dir.Path("photo.jpg");
    ASSERT_TRUE(skivtest::WriteWholeFile(strOther, std::vector<uint8_t>(3000, 0xD8)));
    const std::string strBmp = dir.Path("small.bmp");
    ASSERT_TRUE(skivtest::WriteWholeFile(strBmp, skivtest::MakeBmp(3, 2, 24)));
    const CBatchMemoryPolicy memory;
    EXPECT_EQ(memory.pictureBytes(strOther), 12000u);
    EXPECT_EQ(memory.pictureBytes(strBmp), 24u);
    EXPECT_EQ(memory.pictureBytes(dir.Path("missing.bmp")), 0u);
}

}  // namespace
