// The few platform facts the portable code needs, each with one Windows body
// (Platform_win.cpp) and one native body (Platform_posix.cpp).
#pragma once
#include <cstdint>

// Releases a memory block a plug-in handed over by its local memory handle
// (LocalFree on Windows; nothing can hand one over natively).
void PlatformReleaseLocalMemory(void* hMem);

// Lead-byte test of the code page the program's names are in: on Windows the ANSI
// code page it runs under (932); natively the code page chosen below.
bool PlatformIsLeadByte(uint8_t ch);

#ifndef _WIN32
// Native names are UTF-8 (code page 65001), where no byte of a multi-byte character
// is below 0x80, so every byte counts alone and a byte search for "/" or "\" is
// always right. Tests of the Shift-JIS rules choose 932 for their duration; no
// other code page is known. Returns the code page chosen before.
constexpr unsigned kCodePageUtf8 = 65001;
constexpr unsigned kCodePageShiftJis = 932;
unsigned PlatformChooseCodePage(unsigned nCodePage);
#endif

// Moves the finished temporary file over the target in one step, replacing it.
bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget);

// Removes a file; false when it could not be removed.
bool PlatformRemoveFile(const char* pszPath);

// The separator of folder and name in a path: "\" on Windows, "/" natively.
char PlatformPathSeparator();

// Something (a file or a folder) exists at the path.
bool PlatformPathExists(const char* pszPath);

// The processors this process may run on (its affinity, which taskset or a job
// object may narrow below the machine's count); at least 1.
int PlatformProcessorCount();
