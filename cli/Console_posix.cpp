#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "cli/Console.h"

namespace {

std::atomic<bool>* g_pStopRequest = nullptr;

void OnStopSignal(int) {
    if (g_pStopRequest) g_pStopRequest->store(true);
}

}  // namespace

void InstallStopRequest(std::atomic<bool>* pStop) {
    g_pStopRequest = pStop;
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // Restarted calls: a write of the log or of a picture is never cut short;
    // the question's wait looks at the flag by itself.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A reader that went away (skivcrop ... | head) must not kill the process in
    // the middle of a save; the failed write stops the run instead.
    signal(SIGPIPE, SIG_IGN);
}

void NoteRunOver() {}

bool IsTerminal(ConsoleStream stream) {
    return isatty(stream == ConsoleStream::kInput ? STDIN_FILENO : STDERR_FILENO) == 1;
}

bool ReadTerminalLine(std::string& strLine, const std::atomic<bool>& bStop) {
    strLine.clear();
    for (;;) {
        if (bStop.load()) return false;
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int n = poll(&p, 1, 100);
        if (n < 0 && errno != EINTR) return false;
        if (n <= 0) continue;
        char ch;
        ssize_t r = read(STDIN_FILENO, &ch, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (ch == '\n') return true;
        if (ch != '\r') strLine += ch;
    }
}

std::string PathFromCommandLine(const std::string& strPath) { return strPath; }
