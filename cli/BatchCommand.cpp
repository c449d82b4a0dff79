#include "cli/BatchCommand.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <algorithm>

#include "batch/BatchOptions.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchRun.h"
#include "batch/BatchSeams.h"
#include "batch/BatchStep.h"
#include "batch/BatchTargets.h"
#include "cli/Arguments.h"
#include "cli/Console.h"
#include "core/Mbcs.h"
#include "core/Platform.h"
#include "folder/OpenFilter.h"
#include "formats/Dib.h"
#include "formats/SusiePlugin.h"

const char kBatchUsage[] =
    "usage: skivcrop --batch --rect L,T,R,B --out DIR\n"
    "                (--folder DIR [--kind PATTERNS] | --files-from FILE|- | FILE...)\n"
    "                [--suffix S] [--format bmp|png] [--trim CORNER]\n"
    "                [--like PICTURE [--same-depth] [--same-size] [--same-ring|--same-outside]]\n"
    "                [--overwrite ask|all|never] [--jobs N] [--dry-run]\n";

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitStopped = 2;
constexpr int kExitUsage = 64;
constexpr int kMaxJobs = 256;

// Set by Ctrl+C, read at the start of every file.
std::atomic<bool> g_bStopRequest{false};

// ---- command line --------------------------------------------------------------

bool Fail(std::string& strError, const char* pszOption, const char* pszProblem) {
    strError = std::string(pszOption) + ": " + pszProblem;
    return false;
}

}  // namespace

bool ParseBatchCommandLine(int argc, char** argv, CBatchCommandLine& cmd, std::string& strError) {
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        if (bOptionsEnd || pszArg[0] != '-' || std::strcmp(pszArg, "-") == 0) {
            cmd.files.push_back(pszArg);
            continue;
        }
        if (std::strcmp(pszArg, "--") == 0) {
            bOptionsEnd = true;
            continue;
        }
        // Flags first, then the options that take a value.
        if (std::strcmp(pszArg, "--batch") == 0) continue;
        if (std::strcmp(pszArg, "--dry-run") == 0) {
            cmd.bDryRun = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-depth") == 0) {
            cmd.bSameDepth = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-size") == 0) {
            cmd.bSameSize = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-ring") == 0) {
            cmd.bSameRing = true;
            continue;
        }
        if (std::strcmp(pszArg, "--same-outside") == 0) {
            cmd.bSameOutside = true;
            continue;
        }

        static const char* const s_apszValued[] = {"--rect",       "--out",       "--folder", "--kind",
                                                   "--files-from", "--suffix",    "--format", "--trim",
                                                   "--like",       "--overwrite", "--jobs"};
        bool bKnown = false;
        for (const char* psz : s_apszValued) bKnown = bKnown || std::strcmp(pszArg, psz) == 0;
        if (!bKnown) return Fail(strError, pszArg, "unknown option");
        if (i + 1 >= argc) return Fail(strError, pszArg, "needs a value");
        const char* pszValue = argv[++i];

        if (std::strcmp(pszArg, "--rect") == 0) {
            if (!ParseRectArgument(pszValue, cmd.rcSelection))
                return Fail(strError, pszArg, "expects L,T,R,B with R greater than L and B greater than T");
            cmd.bRect = true;
        } else if (std::strcmp(pszArg, "--out") == 0) {
            cmd.bOut = true;
            cmd.strOut = pszValue;
        } else if (std::strcmp(pszArg, "--folder") == 0) {
            cmd.bFolder = true;
            cmd.strFolder = pszValue;
        } else if (std::strcmp(pszArg, "--kind") == 0) {
            // The pattern list goes between the "|" of a filter entry.
            if (*pszValue == '\0' || MbcsFind(pszValue, '|') != std::string::npos)
                return Fail(strError, pszArg, "expects patterns such as *.bmp;*.png");
            cmd.bKind = true;
            cmd.strKind = pszValue;
        } else if (std::strcmp(pszArg, "--files-from") == 0) {
            if (cmd.bFilesFrom) return Fail(strError, pszArg, "may be given once");
            cmd.bFilesFrom = true;
            cmd.strFilesFrom = pszValue;
        } else if (std::strcmp(pszArg, "--suffix") == 0) {
            cmd.strSuffix = pszValue;
        } else if (std::strcmp(pszArg, "--format") == 0) {
            if (CompareNoCaseAscii(pszValue, "bmp") == 0) {
                cmd.nFormat = 0;
            } else if (CompareNoCaseAscii(pszValue, "png") == 0) {
                cmd.nFormat = 1;
            } else {
                return Fail(strError, pszArg, "expects bmp or png");
            }
        } else if (std::strcmp(pszArg, "--trim") == 0) {
            if (!ParseWholeIntArgument(pszValue, cmd.nTrimCorner) || cmd.nTrimCorner < 0 || cmd.nTrimCorner > 3)
                return Fail(strError, pszArg, "expects a corner 0 to 3");
        } else if (std::strcmp(pszArg, "--like") == 0) {
            if (*pszValue == '\0') return Fail(strError, pszArg, "needs a picture");
            cmd.strLike = pszValue;
        } else if (std::strcmp(pszArg, "--overwrite") == 0) {
            if (std::strcmp(pszValue, "ask") == 0) {
                cmd.nOverwrite = EOverwriteMode::kAsk;
            } else if (std::strcmp(pszValue, "all") == 0) {
                cmd.nOverwrite = EOverwriteMode::kAll;
            } else if (std::strcmp(pszValue, "never") == 0) {
                cmd.nOverwrite = EOverwriteMode::kNever;
            } else {
                return Fail(strError, pszArg, "expects ask, all or never");
            }
        } else {  // --jobs
            int32_t n = 0;
            if (!ParseWholeIntArgument(pszValue, n) || n < 1 || n > kMaxJobs)
                return Fail(strError, pszArg, "expects a number of workers from 1 to 256");
            cmd.nJobs = n;
        }
    }

    if (!cmd.bRect) return Fail(strError, "--rect", "the rectangle to crop is required");
    if (!cmd.bOut) return Fail(strError, "--out", "the save folder is required");
    if (cmd.bFolder && (cmd.bFilesFrom || !cmd.files.empty()))
        return Fail(strError, "--folder", "takes no file arguments and no --files-from");
    if (!cmd.bFolder && !cmd.bFilesFrom && cmd.files.empty())
        return Fail(strError, "--folder", "no targets: give --folder DIR, --files-from FILE or files");
    if (cmd.bKind && !cmd.bFolder) return Fail(strError, "--kind", "needs --folder");
    const bool bSame = cmd.bSameDepth || cmd.bSameSize || cmd.bSameRing || cmd.bSameOutside;
    if (bSame && cmd.strLike.empty()) return Fail(strError, "--same-*", "needs --like PICTURE");
    if (!cmd.strLike.empty() && !bSame)
        return Fail(strError, "--like", "needs --same-depth, --same-size, --same-ring or --same-outside");
    if (cmd.bSameRing && cmd.bSameOutside)
        return Fail(strError, "--same-outside", "cannot be combined with --same-ring");
    // The comparison of pixels is only made between pictures of one depth and size.
    if ((cmd.bSameRing || cmd.bSameOutside) && !(cmd.bSameDepth && cmd.bSameSize))
        return Fail(strError, cmd.bSameRing ? "--same-ring" : "--same-outside", "needs --same-depth and --same-size");
    return true;
}

bool ReadTargetList(std::FILE* pFile, std::vector<std::string>& paths) {
    std::string strLine;
    char aBuffer[4096];
    size_t n;
    while ((n = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (aBuffer[i] != '\n') {
                strLine += aBuffer[i];
                continue;
            }
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            if (!strLine.empty()) paths.push_back(strLine);
            strLine.clear();
        }
    }
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (!strLine.empty()) paths.push_back(strLine);
    return std::ferror(pFile) == 0;
}

namespace {

// ---- output --------------------------------------------------------------------

// The log goes to standard output with plain line breaks (the Windows runtime
// turns them into CR LF again); the progress line lives on standard error and is
// only drawn between complete log lines.
class CConsoleOutput {
public:
    explicit CConsoleOutput(bool bProgress) : m_bProgress(bProgress), m_start(Clock::now()) {}

    void Log(const std::string& strText) {
        if (strText.empty()) return;
        ClearProgress();
        std::string s;
        s.reserve(strText.size());
        for (size_t i = 0; i < strText.size(); ++i)
            if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')) s += strText[i];
        std::fwrite(s.data(), 1, s.size(), stdout);
        m_bMidLine = s.back() != '\n';
        if (!m_bMidLine) Flush();
    }

    void Flush() {
        // A reader that went away ends the run as Ctrl+C would.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) g_bStopRequest.store(true);
    }

    void Progress(size_t nDone, size_t nTotal, bool bForce = false) {
        if (!m_bProgress || m_bMidLine || nTotal == 0) return;
        const Clock::time_point now = Clock::now();
        if (!bForce && m_bShown && now - m_lastDrawn < std::chrono::milliseconds(200)) return;
        m_lastDrawn = now;
        const double dSeconds = std::chrono::duration<double>(now - m_start).count();
        char szLine[160];
        int n = std::snprintf(szLine, sizeof szLine, "%zu/%zu files", nDone, nTotal);
        if (nDone > 0 && dSeconds > 0) {
            const double dRate = nDone / dSeconds;
            const long nLeft = static_cast<long>((nTotal - nDone) / dRate + 0.5);
            n += std::snprintf(szLine + n, sizeof szLine - n, "  %.1f files/s  %ld:%02ld:%02ld left", dRate,
                               nLeft / 3600, nLeft / 60 % 60, nLeft % 60);
        }
        std::string strDraw = "\r" + std::string(szLine);
        if (static_cast<size_t>(n) < m_nShownLength) strDraw.append(m_nShownLength - n, ' ');
        std::fputs(strDraw.c_str(), stderr);
        std::fflush(stderr);
        m_nShownLength = static_cast<size_t>(n);
        m_bShown = true;
    }

    void ClearProgress() {
        if (!m_bShown) return;
        std::string strBlank = "\r" + std::string(m_nShownLength, ' ') + "\r";
        std::fputs(strBlank.c_str(), stderr);
        std::fflush(stderr);
        m_bShown = false;
        m_nShownLength = 0;
    }

    bool MidLine() const { return m_bMidLine; }

private:
    using Clock = std::chrono::steady_clock;
    bool m_bProgress;
    Clock::time_point m_start;
    Clock::time_point m_lastDrawn;
    bool m_bShown = false;
    bool m_bMidLine = false;
    size_t m_nShownLength = 0;
};

// ---- the seams -----------------------------------------------------------------

// The overwrite question on the terminal, with the four answers of the dialog.
// Enter alone answers no, as the dialog's default button does; the end of the
// input or Ctrl+C answers cancel, as Escape does.
int AskOnTerminal(const std::string& strPath) {
    for (;;) {
        std::fprintf(
            stderr,
            "%s\nこのファイルは上書きされます\nよろしいですか? [y] はい  [n] いいえ  [a] すべて上書き  [c] ｷｬﾝｾﾙ : ",
            strPath.c_str());
        std::fflush(stderr);
        std::string strAnswer;
        if (!ReadTerminalLine(strAnswer, g_bStopRequest)) {
            std::fputc('\n', stderr);
            return kOverwriteCancel;
        }
        if (strAnswer.empty() || strAnswer == "n" || strAnswer == "N") return kOverwriteNo;
        if (strAnswer == "y" || strAnswer == "Y") return kOverwriteYes;
        if (strAnswer == "a" || strAnswer == "A") return kOverwriteAll;
        if (strAnswer == "c" || strAnswer == "C") return kOverwriteCancel;
    }
}

class CCommandHost : public IBatchHost {
public:
    CCommandHost(EOverwriteMode nMode, CConsoleOutput* pOutput) : m_nMode(nMode), m_pOutput(pOutput) {}
    bool PumpMessages() override { return true; }
    int AskOverwrite(const std::string& strPath) override {
        if (m_nMode == EOverwriteMode::kAll) return kOverwriteAll;
        if (m_nMode != EOverwriteMode::kAsk) return kOverwriteNo;
        m_pOutput->ClearProgress();
        return AskOnTerminal(strPath);
    }
    void ShowIllegalFormat() override { std::fprintf(stderr, "skivcrop: %s\n", kBatchIllegalFormat); }
    bool PathExists(const std::string& strPath) override { return PlatformPathExists(strPath.c_str()); }

private:
    EOverwriteMode m_nMode;
    CConsoleOutput* m_pOutput;
};

// One worker's file: the log is kept until its turn comes to be printed. The
// stop decision was taken when the file was handed out, so the step never sees one.
class CBufferedLog : public IBatchLog {
public:
    explicit CBufferedLog(bool bStopped = false) : m_bStopped(bStopped) {}
    void AppendLog(const std::string& strText) override { m_strText += strText; }
    bool IsStopped() const override { return m_bStopped; }
    void SetStop() override { m_bStopped = true; }
    void SetProgress(size_t, size_t) override {}
    std::string m_strText;

private:
    bool m_bStopped;
};

// The one-worker run: every text goes out as it is logged; the run's count of
// files drives the progress line.
class CStreamedLog : public IBatchLog {
public:
    explicit CStreamedLog(CConsoleOutput& output) : m_output(output) {}
    void AppendLog(const std::string& strText) override { m_output.Log(strText); }
    bool IsStopped() const override { return m_bStopped || g_bStopRequest.load(); }
    void SetStop() override { m_bStopped = true; }
    // n is the file about to start: n - 1 are done.
    void SetProgress(size_t n, size_t total) override { m_output.Progress(n - 1, total); }

private:
    CConsoleOutput& m_output;
    bool m_bStopped = false;
};

struct CRunTotals {
    int nSaved = 0;
    int nFailed = 0;
    bool bLastResult = true;
};

// ---- several workers -----------------------------------------------------------

size_t PathKey(const std::string& strPath) { return std::hash<std::string>()(PathCompareKey(strPath)); }

// The targets of a run with several workers: a folder's names, joined to the folder
// only when a file is taken, or the paths given. A huge folder costs its names.
class CTargetPaths {
public:
    CTargetPaths(const std::string& strFolder, CNameList names)
        : m_bFolder(true), m_strFolder(strFolder), m_names(std::move(names)) {}
    explicit CTargetPaths(std::vector<std::string> files) : m_files(std::move(files)) {}
    size_t size() const { return m_bFolder ? m_names.size() : m_files.size(); }
    bool empty() const { return size() == 0; }
    std::string operator[](size_t k) const { return m_bFolder ? BatchJoinPath(m_strFolder, m_names[k]) : m_files[k]; }

private:
    bool m_bFolder = false;
    std::string m_strFolder;
    CNameList m_names;
    std::vector<std::string> m_files;
};

// Workers take the targets in order, one file each at a time; the main thread
// prints the finished logs in target order. A worker starts a file only while it
// lies within a window of the oldest unprinted one, so a slow file holds back at
// most a window of finished logs, and pictures in memory never exceed the workers.
class CParallelRun {
public:
    CParallelRun(const CBatchOptions& options, const CTargetPaths& paths, int nJobs, EOverwriteMode nMode,
                 CConsoleOutput& output)
        : m_options(options),
          m_paths(paths),
          m_nJobs(nJobs),
          m_nMode(nMode),
          m_output(output),
          m_nWindow(static_cast<size_t>(nJobs) * 4),
          m_slots(m_nWindow),
          m_done(paths.size(), 0) {
        FindOverlaps();
    }

    CRunTotals Run() {
        std::vector<std::thread> workers;
        for (int i = 0; i < m_nJobs; ++i) workers.emplace_back([this] { Work(); });
        Print();
        for (std::thread& t : workers) t.join();
        return m_totals;
    }

private:
    struct CSlot {
        bool bReady = false;
        std::string strLog;
        CBatchStepResult step;
        int nSaved = 0;
    };

    // Two targets that name one file (the same output, or one's output is the
    // other's source) must meet it in target order, as one worker would: the later
    // one waits for the earlier to finish. Paths are compared as written (folded
    // case on Windows); hashes stand in for them, and a collision of two hashes
    // only makes one file wait for another.
    void FindOverlaps() {
        constexpr size_t kNone = static_cast<size_t>(-1);
        const size_t n = m_paths.size();
        // (key, target * 2 + role), role 0 for the source and 1 for the output; sorted,
        // the latest earlier target naming a key stands just before in its group. A
        // sorted block rather than a map: a huge run keeps its memory small.
        std::vector<std::pair<size_t, size_t>> keys;
        keys.reserve(2 * n);
        for (size_t k = 0; k < n; ++k) {
            const std::string strSource = m_paths[k];
            const size_t nSource = PathKey(strSource);
            std::string strOutput;
            const bool bOutput =
                BuildOutputPath(strSource, m_options.strSaveFolder, m_options.strSuffix, m_options.nFormat, strOutput);
            keys.emplace_back(nSource, 2 * k);
            keys.emplace_back(bOutput ? PathKey(strOutput) : nSource, 2 * k + 1);
        }
        std::sort(keys.begin(), keys.end());
        m_afterSource.assign(n, kNone);
        m_afterOutput.assign(n, kNone);
        size_t nBefore = kNone;   // the latest target below the current one in this group
        size_t nCurrent = kNone;  // the target of the group's previous entry
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == 0 || keys[i].first != keys[i - 1].first) nBefore = nCurrent = kNone;
            const size_t k = keys[i].second / 2;
            if (k != nCurrent) {
                nBefore = nCurrent;
                nCurrent = k;
            }
            (keys[i].second % 2 == 0 ? m_afterSource : m_afterOutput)[k] = nBefore;
        }
    }

    bool MayStart(size_t k) const {
        for (size_t j : {m_afterOutput[k], m_afterSource[k]})
            if (j != static_cast<size_t>(-1) && !m_done[j]) return false;
        return true;
    }

    void Work() {
        CCommandHost host(m_nMode, &m_output);
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                if (m_bNoMore || m_nNext >= m_paths.size()) return;
                if (g_bStopRequest.load()) {
                    // The stop falls between two files: those handed out finish,
                    // the next one logs the stop.
                    m_bNoMore = true;
                    m_nStoppedAt = m_nNext;
                    m_printerWake.notify_all();
                    m_workerWake.notify_all();
                    return;
                }
                if (m_nNext < m_nPrinted + m_nWindow) break;
                m_workerWake.wait_for(lock, std::chrono::milliseconds(100));
            }
            const size_t k = m_nNext++;
            while (!MayStart(k)) m_workerWake.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();

            CBufferedLog log;
            CBatchRunState state;
            state.bOverwriteAll = m_nMode == EOverwriteMode::kAll;
            CBatchStepResult step = ProcessBatchFile(m_options, m_paths[k], log, host, state);

            lock.lock();
            CSlot& slot = m_slots[k % m_nWindow];
            slot.strLog = std::move(log.m_strText);
            slot.step = std::move(step);
            slot.nSaved = state.nSaved;
            slot.bReady = true;
            m_done[k] = 1;
            m_workerWake.notify_all();
            // A step that ends the run (none does without a question or a pump
            // that can say no) lets the files already handed out finish.
            if (!slot.step.bGoOn) m_bNoMore = true;
            m_printerWake.notify_all();
        }
    }

    void Print() {
        std::unique_lock<std::mutex> lock(m_mutex);
        size_t i = 0;
        while (i < m_paths.size()) {
            CSlot& slot = m_slots[i % m_nWindow];
            if (slot.bReady) {
                std::string strLog = std::move(slot.strLog);
                const CBatchStepResult step = slot.step;
                m_totals.nSaved += slot.nSaved;
                slot = CSlot();
                m_nPrinted = ++i;
                m_workerWake.notify_all();
                lock.unlock();
                m_output.Log(strLog);
                if (BatchOutcomeIsFailure(step)) ++m_totals.nFailed;
                if (!step.bGoOn) m_totals.bLastResult = false;
                m_output.Progress(i, m_paths.size());
                lock.lock();
                continue;
            }
            if (m_bNoMore && i >= m_nNext) {
                if (m_nStoppedAt == i) {
                    // What the next step of a one-worker run logs on a stop.
                    lock.unlock();
                    CBufferedLog stopped(true);
                    CCommandHost host(m_nMode, &m_output);
                    CBatchRunState state;
                    const CBatchStepResult step = ProcessBatchFile(m_options, m_paths[i], stopped, host, state);
                    m_output.Log(stopped.m_strText);
                    m_totals.bLastResult = step.bGoOn;
                    lock.lock();
                }
                break;
            }
            lock.unlock();
            m_output.Flush();
            m_output.Progress(i, m_paths.size());
            lock.lock();
            if (!m_slots[i % m_nWindow].bReady && !(m_bNoMore && i >= m_nNext))
                m_printerWake.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    const CBatchOptions& m_options;
    const CTargetPaths& m_paths;
    const int m_nJobs;
    const EOverwriteMode m_nMode;
    CConsoleOutput& m_output;
    const size_t m_nWindow;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_printerWake;
    std::vector<CSlot> m_slots;
    std::vector<char> m_done;
    std::vector<size_t> m_afterOutput;  // the latest earlier target that names this output
    std::vector<size_t> m_afterSource;  // the latest earlier target that names this source
    size_t m_nNext = 0;
    size_t m_nPrinted = 0;
    bool m_bNoMore = false;
    size_t m_nStoppedAt = static_cast<size_t>(-1);
    CRunTotals m_totals;
};

int UsageError(const std::string& strError) {
    std::fprintf(stderr, "skivcrop: %s\n%s", strError.c_str(), kBatchUsage);
    return kExitUsage;
}

// Every kind the program reads: the first entry of the Open filter, with the
// plug-ins' kinds in it.
std::string AllPictureKinds() {
    const std::vector<CPluginFileType> entries = SplitFilter(BuildOpenFilter(PluginFileTypes(g_apPlugins, g_nPlugins)));
    return entries.empty() ? std::string("*.bmp;*.png") : entries.front().strPattern;
}

const char* OptionOfMessage(const char* pszMessage) {
    if (pszMessage == kBatchNoTargetFolder) return "--folder";
    if (pszMessage == kBatchBadKind) return "--kind";
    if (pszMessage == kBatchNoTargetFiles) return "--files-from";
    if (pszMessage == kBatchNoSaveFolder) return "--out";
    return "--suffix";
}

int RunCommand(const CBatchCommandLine& cmd) {
    // Where the overwrite question can be answered.
    const bool bTerminal = IsTerminal(ConsoleStream::kInput) && IsTerminal(ConsoleStream::kError) &&
                           !(cmd.bFilesFrom && cmd.strFilesFrom == "-");
    EOverwriteMode nMode = cmd.nOverwrite;
    if (nMode == EOverwriteMode::kDefault) nMode = bTerminal ? EOverwriteMode::kAsk : EOverwriteMode::kNever;
    if (nMode == EOverwriteMode::kAsk && !bTerminal)
        return UsageError("--overwrite: ask needs a terminal for the answers (use all or never)");

    // Before any worker starts: the plug-ins' kinds make the default kind, and
    // the list is never changed while the run goes on.
    LoadAllPlugins();

    CDib like;
    CBatchRequest request;
    CBatchOptions& options = request.options;
    options.strSaveFolder = PathFromCommandLine(cmd.strOut);
    options.strSuffix = cmd.strSuffix;
    options.nFormat = cmd.nFormat;
    options.bExcludeMargins = cmd.nTrimCorner >= 0;
    options.nColorPoint = cmd.nTrimCorner >= 0 ? cmd.nTrimCorner : 0;
    options.rcSelection = cmd.rcSelection;
    options.bDryRun = cmd.bDryRun;
    if (!cmd.strLike.empty()) {
        const int32_t nLike = like.Load(PathFromCommandLine(cmd.strLike).c_str());
        if (nLike != kDibOk) return UsageError("--like: " + cmd.strLike + ": " + CDib::ErrorMessage(nLike));
        options.pPicture = &like;
        options.bConditions = true;
        options.bColorEqual = cmd.bSameDepth;
        options.bSizeEqual = cmd.bSameSize;
        options.bImageEqual = cmd.bSameRing || cmd.bSameOutside;
        options.nImageRegion = cmd.bSameOutside ? 1 : 0;
    }

    request.bFolderMode = cmd.bFolder;
    if (cmd.bFolder) {
        // The patterns given make a filter of one entry, so the kind goes through
        // the same lookup as the dialog's.
        static const char kKindName[] = "--kind";
        request.strTargetFolder = PathFromCommandLine(cmd.strFolder);
        request.strKind = kKindName;
        request.nKindEntries = 1;
        request.strFilter = std::string(kKindName) + "|" + (cmd.bKind ? cmd.strKind : AllPictureKinds()) + "||";
    } else {
        request.files = cmd.files;
        if (cmd.bFilesFrom) {
            const bool bStdin = cmd.strFilesFrom == "-";
            std::FILE* pList = bStdin ? stdin : std::fopen(cmd.strFilesFrom.c_str(), "rb");
            if (!pList) return UsageError("--files-from: cannot open " + cmd.strFilesFrom);
            const bool bRead = ReadTargetList(pList, request.files);
            if (!bStdin) std::fclose(pList);
            if (!bRead) return UsageError("--files-from: cannot read " + cmd.strFilesFrom);
        }
        for (std::string& strPath : request.files) strPath = PathFromCommandLine(strPath);
    }
    std::string strPatternText;
    if (const char* pszMessage = ValidateBatchRequest(request, strPatternText)) {
        std::string strMessage = pszMessage;
        for (char& ch : strMessage)
            if (ch == '\n') ch = ' ';
        return UsageError(std::string(OptionOfMessage(pszMessage)) + ": " + strMessage);
    }

    InstallStopRequest(&g_bStopRequest);
    CConsoleOutput output(IsTerminal(ConsoleStream::kError));
    CCommandHost host(nMode, &output);
    int nJobs = cmd.nJobs > 0 ? cmd.nJobs : static_cast<int>(std::thread::hardware_concurrency());
    if (nJobs < 1) nJobs = 1;
    // The question is answered in the order of the files.
    if (nMode == EOverwriteMode::kAsk) nJobs = 1;

    CRunTotals totals;
    if (nJobs == 1) {
        CStreamedLog log(output);
        // The exit status needs each file's outcome; the run reports it here.
        CBatchRunResult run = RunBatch(request, strPatternText, log, host);
        totals.nSaved = run.nSaved;
        totals.nFailed = run.nFailed;
        totals.bLastResult = run.bLastResult;
    } else {
        const CTargetPaths paths =
            request.bFolderMode
                ? CTargetPaths(request.strTargetFolder, BuildTargetList(request.strTargetFolder, strPatternText))
                : CTargetPaths(std::move(request.files));
        CBufferedLog head;
        if (paths.empty()) LogNoBatchTargets(head);
        output.Log(head.m_strText);
        if (nJobs > static_cast<int>(paths.size())) nJobs = static_cast<int>(paths.size());
        if (nJobs > 0) {
            CParallelRun parallel(options, paths, nJobs, nMode, output);
            totals = parallel.Run();
        }
        CBufferedLog tail;
        LogBatchEnd(tail, totals.bLastResult, totals.nSaved);
        output.Log(tail.m_strText);
    }
    output.ClearProgress();
    output.Flush();
    NoteRunOver();
    if (!totals.bLastResult) return kExitStopped;
    return totals.nFailed > 0 ? kExitFailed : kExitDone;
}

}  // namespace

int RunBatchCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kBatchUsage, stdout);
            return kExitDone;
        }
    }
    CBatchCommandLine cmd;
    std::string strError;
    if (!ParseBatchCommandLine(argc, argv, cmd, strError)) return UsageError(strError);
    const int nExit = RunCommand(cmd);
    UnloadAllPlugins();
    return nExit;
}
