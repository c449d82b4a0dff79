/*
 * Copies argv with no problems recorded; pointers are taken only once m_args is complete, since
 * growth could move the strings.
 */
#include "cli/ProgramArguments.h"

CProgramArguments::CProgramArguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) m_args.emplace_back(argv[i]);
    m_problems.assign(m_args.size(), ENameProblem::kNone);
    for (std::string& s : m_args) m_argv.push_back(&s[0]);
    m_argv.push_back(nullptr);
}

ENameProblem ListedPathProblem(const std::string&) { return ENameProblem::kNone; }
