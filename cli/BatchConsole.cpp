/*
 * Turns the run's log text, progress and questions into console output: log text goes to standard
 * output, everything else to standard error. The log and the host share one stop flag, which a
 * failed flush of standard output sets and which ends the wait for a typed answer. Log text and
 * questions wipe the progress line first, since on a terminal they would otherwise land on top of
 * it.
 */
#include "cli/BatchConsole.h"

#include <cstdio>

#include "batch/BatchStep.h"
#include "batch/BatchTargets.h"
#include "cli/Console.h"
#include "core/Platform.h"

CConsoleLog::CConsoleLog(bool bProgress, std::atomic<bool>& stopRequest)
    : m_bProgress(bProgress), m_stopRequest(stopRequest), m_start(Clock::now()) {}

void CConsoleLog::AppendLog(const std::string& strText) {
    if (strText.empty()) return;
    ClearProgress();
    // Plain line breaks: the Windows runtime turns them into CR LF again.
    std::string s;
    s.reserve(strText.size());
    // Only a CR directly before LF is dropped, so "a\r\nb\r" becomes "a\nb\r". The last character
    // is never dropped, which keeps s non-empty for the back() below.
    for (size_t i = 0; i < strText.size(); ++i)
        if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')) s += strText[i];
    std::fwrite(s.data(), 1, s.size(), stdout);
    m_bMidLine = s.back() != '\n';
    // Also the source line before its load: a file that takes long, or never
    // ends loading, is named in the log while it is read.
    Flush();
}

void CConsoleLog::Flush() {
    // A reader that went away ends the run as Ctrl+C would.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) m_stopRequest.store(true);
}

void CConsoleLog::RunOver(size_t nFinished, size_t nTotal) {
    Flush();
    // Forced, because the 200 ms limit could otherwise swallow the final count.
    Progress(nFinished, nTotal, true);
    ClearProgress();
}

void CConsoleLog::Progress(size_t nDone, size_t nTotal, bool bForce) {
    // After text without a line break the cursor stands inside a log line, and the "\r" below
    // would overwrite it.
    if (!m_bProgress || m_bMidLine || nTotal == 0) return;
    const Clock::time_point now = Clock::now();
    // The limit holds only while a line is shown: after a wipe the next call redraws at once, and
    // m_lastDrawn is not read before the first drawing has set it.
    if (!bForce && m_bShown && now - m_lastDrawn < std::chrono::milliseconds(200)) return;
    m_lastDrawn = now;
    const double dSeconds = std::chrono::duration<double>(now - m_start).count();
    char szLine[160];
    int n = std::snprintf(szLine, sizeof szLine, "%zu/%zu files", nDone, nTotal);
    // With nothing done there is no rate to divide by, so only the count appears. 30 of 120 files
    // after 10 seconds give 3.0 files/s and 90 / 3 = 30 seconds, shown as 0:00:30.
    if (nDone > 0 && dSeconds > 0) {
        const double dRate = nDone / dSeconds;
        const long nLeft = static_cast<long>((nTotal - nDone) / dRate + 0.5);
        n += std::snprintf(szLine + n, sizeof szLine - n, "  %.1f files/s  %ld:%02ld:%02ld left", dRate, nLeft / 3600,
                           nLeft / 60 % 60, nLeft % 60);
    }
    std::string strDraw = "\r" + std::string(szLine);
    // Spaces cover the tail of a longer previous line; m_nShownLength then takes the new length
    // without them, as those cells are already blank.
    if (static_cast<size_t>(n) < m_nShownLength) strDraw.append(m_nShownLength - n, ' ');
    std::fputs(strDraw.c_str(), stderr);
    std::fflush(stderr);
    m_nShownLength = static_cast<size_t>(n);
    m_bShown = true;
}

void CConsoleLog::ClearProgress() {
    if (!m_bShown) return;
    std::string strBlank = "\r" + std::string(m_nShownLength, ' ') + "\r";
    std::fputs(strBlank.c_str(), stderr);
    std::fflush(stderr);
    m_bShown = false;
    m_nShownLength = 0;
}

EOverwriteAnswer CConsoleHost::AskOverwrite(const std::string& strPath) {
    if (m_nMode == EOverwriteMode::kAll) return EOverwriteAnswer::kAll;
    // Any mode other than all and ask declines, so nothing is overwritten unasked.
    if (m_nMode != EOverwriteMode::kAsk) return EOverwriteAnswer::kNo;
    m_log.ClearProgress();
    // Enter alone answers no, as the dialog's default button does; the end of the
    // input or Ctrl+C answers cancel, as Escape does.
    for (;;) {
        std::fprintf(stderr,
                     "%s\nこのファイルは上書きされます\nよろしいですか? [y] はい  [n] いいえ  [a] すべて上書き  [c] "
                     "ｷｬﾝｾﾙ : ",
                     strPath.c_str());
        std::fflush(stderr);
        std::string strAnswer;
        if (!ReadTerminalLine(strAnswer, m_stopRequest)) {
            std::fputc('\n', stderr);
            return EOverwriteAnswer::kCancel;
        }
        // An answer that matches none of these repeats the question.
        if (strAnswer.empty() || strAnswer == "n" || strAnswer == "N") return EOverwriteAnswer::kNo;
        if (strAnswer == "y" || strAnswer == "Y") return EOverwriteAnswer::kYes;
        if (strAnswer == "a" || strAnswer == "A") return EOverwriteAnswer::kAll;
        if (strAnswer == "c" || strAnswer == "C") return EOverwriteAnswer::kCancel;
    }
}

void CConsoleHost::ShowIllegalFormat() { std::fprintf(stderr, "skivcrop: %s\n", kBatchIllegalFormat); }

bool CConsoleHost::PathExists(const std::string& strPath) { return PlatformPathExists(strPath.c_str()); }

void CConsoleHost::OnTargetsListed(const CBatchOptions& options, const CBatchTargets& targets) {
    for (const CSharedOutput& shared : FindSharedOutputs(options, targets)) {
        std::string strSources;
        for (const std::string& strSource : shared.sources) strSources += (strSources.empty() ? "" : ", ") + strSource;
        std::fprintf(stderr, "skivcrop: warning: %d targets write %s: %s\n", static_cast<int>(shared.sources.size()),
                     shared.strOutput.c_str(), strSources.c_str());
    }
}
