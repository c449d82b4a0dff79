/*
 * Opens the folder prompt at the process's current directory, or with an empty start when that
 * path cannot be had within MAX_PATH bytes.
 */
#include "batch/FolderBrowser_win.h"

#include "ui/Prompts.h"

std::string BrowseForFolder(HWND hOwner, const char* pszTitle) {
    char szCurrent[MAX_PATH] = "";
    const DWORD n = ::GetCurrentDirectoryA(sizeof(szCurrent), szCurrent);
    const std::string strCurrent = n > 0 && n < sizeof(szCurrent) ? std::string(szCurrent, n) : std::string();
    return UiPrompts().BrowseForFolder(hOwner, pszTitle ? pszTitle : "", strCurrent);
}
