// The batch dialog's folder browser: the shell's browser of file-system folders,
// opened at the process's current folder (the folder buttons make the chosen
// folder current first). Through the prompts, so in-process tests answer it.
#pragma once
#include <windows.h>

#include <string>

// The chosen folder's path, or an empty text when the user cancels.
std::string BrowseForFolder(HWND hOwner, const char* pszTitle);
