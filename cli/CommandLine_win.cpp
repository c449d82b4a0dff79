#include <windows.h>
#include <shellapi.h>

#include "cli/CommandLine.h"

CCommandLine::CCommandLine(int argc, char** argv) {
    int nWide = 0;
    LPWSTR* ppszWide = CommandLineToArgvW(GetCommandLineW(), &nWide);
    if (ppszWide && nWide == argc) {
        for (int i = 0; i < nWide; ++i) {
            std::string strAnsi;
            m_problems.push_back(PathFromWide(ppszWide[i], strAnsi));
            m_args.push_back(strAnsi);
        }
    } else {
        // Split otherwise than the runtime split it: its arguments, each checked
        // as a path that came in the code page.
        for (int i = 0; i < argc; ++i) {
            m_args.emplace_back(argv[i]);
            m_problems.push_back(CheckAnsiPath(m_args.back()));
        }
    }
    if (ppszWide) LocalFree(ppszWide);
    for (std::string& s : m_args) m_argv.push_back(&s[0]);
    m_argv.push_back(nullptr);
}

ENameProblem ListedPathProblem(const std::string& strPath) { return CheckAnsiPath(strPath); }
