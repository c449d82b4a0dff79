// skivcrop's arguments as the program takes them. On Windows they are read from
// the wide command line, since the ANSI one has a best-fit stand-in for every
// character the code page lacks ("e.png" for "é.png", another file); each is
// converted as core/CodePageNames.h says, with the problem of one that cannot be
// used as a path. Natively argv is taken as it is. One body per platform:
// ProgramArguments_posix.cpp, ProgramArguments_win.cpp.
#pragma once
#include <string>
#include <vector>

#include "core/CodePageNames.h"

class CProgramArguments {
public:
    CProgramArguments(int argc, char** argv);
    int Count() const { return static_cast<int>(m_args.size()); }
    char** Argv() { return m_argv.data(); }
    // The problem of any argument that reads strArg (a path taken from argv);
    // kNone for a text no argument gave.
    ENameProblem ProblemOf(const std::string& strArg) const;

private:
    std::vector<std::string> m_args;
    std::vector<ENameProblem> m_problems;
    std::vector<char*> m_argv;  // into m_args, with a null pointer after them
};

// A path that came in the code page, from a list of files: natively every one
// is used; on Windows one that does not convert to wide and back unchanged, or
// has a name ending in "." or " ", is not.
ENameProblem ListedPathProblem(const std::string& strPath);
