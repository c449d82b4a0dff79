#include <windows.h>

#include <vector>

#include "core/CodePageNames.h"

namespace {

class CSystemCodePage : public ICodePage {
public:
    // Without best fit: a character the code page lacks becomes "?". (Under
    // UTF-8 as the ANSI code page every name converts, and the system takes
    // neither the flag nor a default character.)
    std::string ToAnsi(const std::wstring& strWide, bool& bLost) const override {
        bLost = false;
        if (strWide.empty()) return std::string();
        const bool bUtf8 = GetACP() == CP_UTF8;
        const DWORD dwFlags = bUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
        const char* pszDefault = bUtf8 ? nullptr : "?";
        BOOL bDefaultUsed = FALSE;
        BOOL* pbDefaultUsed = bUtf8 ? nullptr : &bDefaultUsed;
        const int nWide = static_cast<int>(strWide.size());
        const int n =
            WideCharToMultiByte(CP_ACP, dwFlags, strWide.data(), nWide, nullptr, 0, pszDefault, pbDefaultUsed);
        if (n <= 0) {
            bLost = true;
            return "?";
        }
        std::string s(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, dwFlags, strWide.data(), nWide, &s[0], n, pszDefault, pbDefaultUsed);
        bLost = bDefaultUsed != FALSE;
        return s;
    }
    std::wstring ToWide(const std::string& strAnsi) const override {
        if (strAnsi.empty()) return std::wstring();
        const int nAnsi = static_cast<int>(strAnsi.size());
        const int n = MultiByteToWideChar(CP_ACP, 0, strAnsi.data(), nAnsi, nullptr, 0);
        if (n <= 0) return std::wstring();
        std::wstring s(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_ACP, 0, strAnsi.data(), nAnsi, &s[0], n);
        return s;
    }
};

}  // namespace

const ICodePage& SystemCodePage() {
    static const CSystemCodePage s_codePage;
    return s_codePage;
}

ENameProblem PathFromWide(const wchar_t* pszWide, std::string& strAnsi) {
    const ENameProblem nProblem = AnsiNameFromWide(SystemCodePage(), pszWide ? pszWide : L"", strAnsi);
    if (nProblem != ENameProblem::kNone) return nProblem;
    return PathHasTrailingDotOrSpace(strAnsi) ? ENameProblem::kTrailing : ENameProblem::kNone;
}

std::vector<std::wstring> WideArguments() {
    // The runtime's own split, so that each wide argument is the one argv holds.
    struct CStartupInfo {
        int nNewMode;
    };
    using WideMainArgs = int(__cdecl*)(int*, wchar_t***, wchar_t***, int, CStartupInfo*);
    const HMODULE hRuntime = GetModuleHandleA("msvcrt.dll");
    const auto pfnArgs =
        hRuntime ? reinterpret_cast<WideMainArgs>(reinterpret_cast<void*>(GetProcAddress(hRuntime, "__wgetmainargs")))
                 : nullptr;
    std::vector<std::wstring> args;
    int argc = 0;
    wchar_t** argv = nullptr;
    wchar_t** env = nullptr;
    CStartupInfo info = {0};
    if (!pfnArgs || pfnArgs(&argc, &argv, &env, 0, &info) < 0 || !argv) return args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : L"");
    return args;
}

ENameProblem CheckAnsiPath(const std::string& strAnsi) {
    const ENameProblem nProblem = CheckAnsiName(SystemCodePage(), strAnsi);
    if (nProblem != ENameProblem::kNone) return nProblem;
    return PathHasTrailingDotOrSpace(strAnsi) ? ENameProblem::kTrailing : ENameProblem::kNone;
}
