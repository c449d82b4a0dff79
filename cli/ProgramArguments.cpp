/*
 * Searches by text, so equal arguments all get the first problem recorded among them.
 */
#include "cli/ProgramArguments.h"

ENameProblem CProgramArguments::ProblemOf(const std::string& strArg) const {
    for (size_t i = 0; i < m_args.size(); ++i)
        if (m_problems[i] != ENameProblem::kNone && m_args[i] == strArg) return m_problems[i];
    return ENameProblem::kNone;
}
