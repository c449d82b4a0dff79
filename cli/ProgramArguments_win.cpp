#include "cli/ProgramArguments.h"

CProgramArguments::CProgramArguments(int argc, char** argv) {
    const std::vector<std::wstring> wide = WideArguments();
    if (static_cast<int>(wide.size()) == argc) {
        for (const std::wstring& strWide : wide) {
            std::string strAnsi;
            m_problems.push_back(PathFromWide(strWide.c_str(), strAnsi));
            m_args.push_back(strAnsi);
        }
    } else {
        // No wide arguments to be had: the ANSI ones, each checked as a path that
        // came in the code page.
        for (int i = 0; i < argc; ++i) {
            m_args.emplace_back(argv[i]);
            m_problems.push_back(CheckAnsiPath(m_args.back()));
        }
    }
    for (std::string& s : m_args) m_argv.push_back(&s[0]);
    m_argv.push_back(nullptr);
}

ENameProblem ListedPathProblem(const std::string& strPath) { return CheckAnsiPath(strPath); }
