#include <windows.h>
#include <io.h>

#include <cstdio>

#include "cli/Console.h"
#include "core/Mbcs.h"

namespace {

std::atomic<bool>* g_pStopRequest = nullptr;
std::atomic<bool> g_bRunOver{false};

BOOL WINAPI OnConsoleControl(DWORD dwType) {
    if (dwType == CTRL_C_EVENT || dwType == CTRL_BREAK_EVENT) {
        if (g_pStopRequest) g_pStopRequest->store(true);
        return TRUE;
    }
    if (dwType == CTRL_CLOSE_EVENT || dwType == CTRL_LOGOFF_EVENT || dwType == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process when this returns, and waits about five
        // seconds for that: let the files in flight finish meanwhile.
        if (g_pStopRequest) g_pStopRequest->store(true);
        for (int i = 0; i < 90 && !g_bRunOver.load(); ++i) ::Sleep(50);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void InstallStopRequest(std::atomic<bool>* pStop) {
    g_pStopRequest = pStop;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void NoteRunOver() { g_bRunOver.store(true); }

bool IsTerminal(ConsoleStream stream) {
    return _isatty(_fileno(stream == ConsoleStream::kInput ? stdin : stderr)) != 0;
}

bool ReadTerminalLine(std::string& strLine, const std::atomic<bool>& bStop) {
    strLine.clear();
    // Ctrl+C ends a console read early; the flag then tells it from a line.
    char szLine[512];
    if (!std::fgets(szLine, sizeof szLine, stdin) || bStop.load()) return false;
    strLine = szLine;
    while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r')) strLine.pop_back();
    return true;
}

std::string PathFromCommandLine(const std::string& strPath) {
    std::string s = strPath;
    for (char& ch : s)
        if (ch == '/') ch = '\\';
    return s;
}
