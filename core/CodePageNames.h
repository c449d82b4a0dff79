// Names that come into the program from outside (a folder listing, the command
// line, a list of files, the file dialogs, a dropped file) are used only when
// the program's code page holds them as they are. Windows hands a name the code
// page lacks to the ANSI functions best-fit ("e.png" for "é.png", "com1.png" for
// "com¹.png"), and drops a trailing "." or " " of a name when it opens the path
// ("b.png." opens "b.png"): either way another file, or none, would be read or
// written in its place.
#pragma once
#include <string>
#include <vector>

enum class ENameProblem {
    kNone,
    kCodePage,  // a character the code page cannot hold: "ファイル名に表せない文字が含まれています"
    kTrailing,  // a name ends in "." or " ": "ファイル名の末尾がピリオドか空白です"
};

// The message of a problem; empty for kNone.
const char* NameProblemMessage(ENameProblem nProblem);

// A name in the path ends in "." or " " ("b.png.", "dir \b.png"); "." and ".."
// are no such names. Both "\" and "/" end a name; double-byte aware.
bool PathHasTrailingDotOrSpace(const std::string& strPath);

// The code page's conversions, handed in so that a test can give results the
// system under test would never give.
class ICodePage {
public:
    virtual ~ICodePage() = default;
    // The text in the code page; bLost when a character has no place there (it
    // then stands as "?", which names no file).
    virtual std::string ToAnsi(const std::wstring& strWide, bool& bLost) const = 0;
    virtual std::wstring ToWide(const std::string& strAnsi) const = 0;
};

// A name from a wide source in the code page: kCodePage unless it converts and
// converts back to itself; strAnsi is the conversion either way.
ENameProblem AnsiNameFromWide(const ICodePage& codePage, const std::wstring& strWide, std::string& strAnsi);
// A name that arrives in the code page (a line of a list): kCodePage unless it
// converts to wide and back to itself (a broken double-byte sequence does not).
ENameProblem CheckAnsiName(const ICodePage& codePage, const std::string& strAnsi);

#ifdef _WIN32
// The ANSI code page the program runs under.
const ICodePage& SystemCodePage();
// A path from a wide source as the Windows build takes it: in the code page and
// back unchanged, no name of it ending in "." or " ". strAnsi is the conversion.
ENameProblem PathFromWide(const wchar_t* pszWide, std::string& strAnsi);
// The same for a path that arrives in the code page.
ENameProblem CheckAnsiPath(const std::string& strAnsi);
// The program's arguments from the wide command line, split by the C runtime's
// rules as argv was; empty when the runtime cannot give them.
std::vector<std::wstring> WideArguments();
#endif
