// What the batch command needs of the console it runs in: a stop request from
// Ctrl+C (SIGINT and SIGTERM natively, the console's Ctrl+C and Ctrl+Break on
// Windows), whether a stream is a terminal, and one answer line typed there.
// One body per platform: Console_posix.cpp, Console_win.cpp.
#pragma once
#include <atomic>
#include <string>

// From now on Ctrl+C sets *pStop instead of ending the process, so the files
// in flight finish and no temporary file is left behind. So does a hang-up
// natively, and a console closed, a log-off or a shut-down on Windows, where the
// process is ended once the handler returns: it waits (for a few seconds at most,
// as long as Windows waits) until NoteRunOver.
void InstallStopRequest(std::atomic<bool>* pStop);
// The files are finished: a console that is closing may end the process now.
void NoteRunOver();

enum class ConsoleStream { kInput, kError };
bool IsTerminal(ConsoleStream stream);

// A path from the command line in the form the run writes into its log and joins
// names to: on Windows "/" becomes "\" (both name folders there, and no byte of a
// double-byte character is "/"); natively the path stays as it is.
std::string PathFromCommandLine(const std::string& strPath);

// One line typed on the terminal, without its line break. False at the end of
// the input, on a read error, or when a stop was requested while waiting.
bool ReadTerminalLine(std::string& strLine, const std::atomic<bool>& bStop);
