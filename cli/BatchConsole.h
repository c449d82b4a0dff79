// The batch run's log and host on the console: the log goes to standard output
// (UTF-8 natively, Shift-JIS from skivcrop.exe, plain line breaks), a progress
// line to standard error on a terminal, and the overwrite question is answered
// by the chosen mode or typed on the terminal.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "batch/BatchSeams.h"
#include "cli/CommandLine.h"

// Standard output and the progress line: the progress line is only drawn between
// complete log lines and wiped before the next text.
class CConsoleLog : public IBatchLog {
public:
    // pStopRequest: set by Ctrl+C, and here when the log's reader went away.
    CConsoleLog(bool bProgress, std::atomic<bool>& stopRequest);

    void AppendLog(const std::string& strText) override;
    bool IsStopped() const override { return m_bStopped.load() || m_stopRequest.load(); }
    void SetStop() override { m_bStopped.store(true); }
    // n is the file that comes next: n - 1 are done.
    void SetProgress(size_t n, size_t total) override { Progress(n - 1, total, false); }
    // Shows the files finished of all once more, then wipes the line.
    void RunOver(size_t nFinished, size_t nTotal) override;

    // Wipes the progress line (before a question on the terminal).
    void ClearProgress();

private:
    using Clock = std::chrono::steady_clock;
    void Progress(size_t nDone, size_t nTotal, bool bForce);
    void Flush();

    const bool m_bProgress;
    std::atomic<bool>& m_stopRequest;
    std::atomic<bool> m_bStopped{false};
    Clock::time_point m_start;
    Clock::time_point m_lastDrawn;
    bool m_bShown = false;
    bool m_bMidLine = false;
    size_t m_nShownLength = 0;
};

// The overwrite question by the mode: all and never answer at once; ask asks on
// the terminal with the four answers of the dialog.
class CConsoleHost : public IBatchHost {
public:
    CConsoleHost(EOverwriteMode nMode, CConsoleLog& log, const std::atomic<bool>& stopRequest)
        : m_nMode(nMode), m_log(log), m_stopRequest(stopRequest) {}
    bool PumpMessages() override { return true; }
    EOverwriteAnswer AskOverwrite(const std::string& strPath) override;
    bool AsksOverwrite() const override { return m_nMode == EOverwriteMode::kAsk; }
    void ShowIllegalFormat() override;
    bool PathExists(const std::string& strPath) override;
    // Names on standard error each output that several targets write: the later
    // ones find it there, and with --overwrite all the last one is what stays.
    void OnTargetsListed(const CBatchOptions& options, const CBatchTargets& targets) override;

private:
    EOverwriteMode m_nMode;
    CConsoleLog& m_log;
    const std::atomic<bool>& m_stopRequest;
};
