// Strings of the string table in the ANSI code page, prompt splitting, and a
// printf-style formatter returning std::string.
#pragma once
#include <windows.h>
#include <string>

// Loads string nID of the program's module. The table is stored as UTF-16; the
// text comes back in the ANSI code page (Shift-JIS under code page 932). False
// (and an empty out) when the string does not exist.
bool UiLoadString(UINT nID, std::string& out);
std::string UiLoadString(UINT nID);

// A command's prompt string is "status text\ntool tip". The status part is the
// whole string when there is no "\n"; the tip part is then empty.
std::string UiPromptStatusPart(const std::string& strPrompt);
std::string UiPromptTipPart(const std::string& strPrompt);

// vsnprintf into a std::string.
std::string UiFormat(const char* pszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
