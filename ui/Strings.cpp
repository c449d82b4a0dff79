// String-table access in the ANSI code page.
#include "ui/Strings.h"
#include "ui/App.h"
#include <cstdarg>
#include <cstdio>
#include <vector>

bool UiLoadString(UINT nID, std::string& out) {
    out.clear();
    // The table holds UTF-16; a string is at most 65535 units long. Read it into
    // a buffer of its own size (cchBufferMax 0 returns a pointer to the resource).
    const WCHAR* pRes = nullptr;
    int n = ::LoadStringW(UiGetInstance(), nID, reinterpret_cast<LPWSTR>(&pRes), 0);
    if (n <= 0 || !pRes)
        return false;
    int cb = ::WideCharToMultiByte(CP_ACP, 0, pRes, n, nullptr, 0, nullptr, nullptr);
    if (cb <= 0)
        return false;
    out.resize(static_cast<size_t>(cb));
    ::WideCharToMultiByte(CP_ACP, 0, pRes, n, &out[0], cb, nullptr, nullptr);
    return true;
}

std::string UiLoadString(UINT nID) {
    std::string s;
    UiLoadString(nID, s);
    return s;
}

// "\n" (0x0A) is never a Shift-JIS trail byte, so a plain search is safe here.
std::string UiPromptStatusPart(const std::string& strPrompt) {
    size_t n = strPrompt.find('\n');
    return n == std::string::npos ? strPrompt : strPrompt.substr(0, n);
}

std::string UiPromptTipPart(const std::string& strPrompt) {
    size_t n = strPrompt.find('\n');
    return n == std::string::npos ? std::string() : strPrompt.substr(n + 1);
}

std::string UiFormat(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string s;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
        s.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return s;
}
