#include "ui/ShellItems.h"

LPITEMIDLIST PathToItemList(const char* pszPath) {
    if (!pszPath)
        return nullptr;
    WCHAR wsz[MAX_PATH + 1];
    if (::MultiByteToWideChar(CP_ACP, 0, pszPath, -1, wsz, MAX_PATH + 1) == 0)
        return nullptr;
    IShellFolder* pDesktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&pDesktop)) || !pDesktop)
        return nullptr;
    LPITEMIDLIST pidl = nullptr;
    ULONG nEaten = 0;
    const HRESULT hr = pDesktop->ParseDisplayName(nullptr, nullptr, wsz, &nEaten, &pidl, nullptr);
    pDesktop->Release();
    return SUCCEEDED(hr) ? pidl : nullptr;
}

bool PathFromItemList(LPCITEMIDLIST pidl, std::string& strPath, ENameProblem& nProblem) {
    WCHAR wsz[MAX_PATH + 1] = L"";
    strPath.clear();
    nProblem = ENameProblem::kNone;
    if (!pidl || !::SHGetPathFromIDListW(pidl, wsz))
        return false;
    nProblem = PathFromWide(wsz, strPath);
    return true;
}

void FreeItemList(LPITEMIDLIST pidl) {
    static IMalloc* s_pMalloc = nullptr;
    if (!pidl)
        return;
    if (!s_pMalloc && FAILED(::SHGetMalloc(&s_pMalloc)))
        s_pMalloc = nullptr;
    if (s_pMalloc)
        s_pMalloc->Free(pidl);
}

int CALLBACK BrowseInitCallback(HWND hWnd, UINT nMsg, LPARAM lParam, LPARAM lpData) {
    (void)lParam;
    if (nMsg == BFFM_INITIALIZED && lpData) {
        LPITEMIDLIST pidl = PathToItemList(reinterpret_cast<const char*>(lpData));
        // FALSE tells the browser that lParam is an item list rather than a path; the message is
        // sent, not posted, so the list can be freed right afterwards.
        if (pidl)
            ::SendMessageA(hWnd, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(pidl));
        FreeItemList(pidl);
    }
    return 0;
}
