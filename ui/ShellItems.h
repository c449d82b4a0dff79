// Shell item lists (the shell's names of folders and files) for the folder
// browser: a path to an item list and back to nothing, and the browser's
// callback that opens it at a given folder.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "core/CodePageNames.h"

// The item list of a path (converted to UTF-16 with the ANSI code page, at most
// 260 characters), or nullptr when the shell cannot parse it. Free it with
// FreeItemList.
LPITEMIDLIST PathToItemList(const char* pszPath);

// The file-system path of an item list, taken as every name from outside is
// (core/CodePageNames.h): false when the item has no such path; otherwise
// nProblem tells whether strPath may be used.
bool PathFromItemList(LPCITEMIDLIST pidl, std::string& strPath, ENameProblem& nProblem);

// Frees an item list (nullptr is allowed) with the shell's allocator, which is
// fetched once and kept.
void FreeItemList(LPITEMIDLIST pidl);

// The folder browser's callback: once the browser is up it selects the folder
// named by lpData (a path; 0 for none). Always 0.
int CALLBACK BrowseInitCallback(HWND hWnd, UINT nMsg, LPARAM lParam, LPARAM lpData);
