// The few platform facts the portable code needs, each with one Windows body
// (Platform_win.cpp) and one native body (Platform_posix.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Releases a memory block a plug-in handed over by its local memory handle
// (LocalFree on Windows; natively the block of core/NativeLocalMemory.h).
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

// Opens a picture file for reading without ever waiting: only a regular disk file
// is opened. A FIFO, a device, a folder (and on Windows a device name such as
// aux.png, refused before anything is opened) give null, as a file that cannot be
// opened does.
FILE* PlatformOpenForReading(const char* pszPath);

// The target may be replaced by a new file: it does not exist, or it is a regular
// file this process may write. Natively the write permission decides; on Windows
// the read-only attribute (which the process's rights do not override, unlike a
// POSIX write bit under Wine as root), and a file held by another program, a
// folder or a device name is refused too.
bool PlatformMayReplace(const char* pszTarget);

// Creates pszTemp for writing, failing if anything of that name exists, so that no
// two writers ever share a temporary. Natively it gets the permission bits of an
// existing pszTarget (and its owner, where the process may give it), so that the
// replacement is no more readable than the file it replaces. On failure null, with
// bNameTaken telling whether the name was taken (try another) or the folder is
// not writable.
FILE* PlatformCreateTemporary(const char* pszTemp, const char* pszTarget, bool& bNameTaken);

// The id of this process: other processes running now have other ids.
unsigned long PlatformProcessId();

// Moves the finished temporary file over the target in one step, replacing it.
// On Windows a target that another program holds open (another process probing
// or reading it) is waited for, a moment at most.
bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget);
// For tests: called on the writing thread each time a replacement waits for a
// program to let go of its target (Windows only).
void PlatformOnReplaceWait(void (*pfnWaits)());

// Moves the finished temporary file to the target only while nothing is there,
// in one step that another process's save cannot slip into: false with bTaken
// when something is (the temporary stays for the caller to remove).
bool PlatformMoveWithoutReplacing(const char* pszTemp, const char* pszTarget, bool& bTaken);

// Takes the current folder out of the search for the DLLs the process loads by
// name and the ones a loaded DLL imports (Windows; nothing natively). The window
// program makes a picture's folder current, and a picture may come from a
// download with a DLL beside it. Called at start-up, before anything is loaded.
void PlatformSecureDllSearch();
// The LoadLibraryEx flags for a plug-in given by its full path: its own imports
// come from its own folder, never from the current one.
uint32_t PlatformPluginLoadFlags();

// Removes a file; false when it could not be removed.
bool PlatformRemoveFile(const char* pszPath);

// The separator of folder and name in a path: "\" on Windows, "/" natively.
char PlatformPathSeparator();

// Something (a file or a folder) exists at the path.
bool PlatformPathExists(const char* pszPath);

// The path names a folder (or a link to one) that exists.
bool PlatformIsFolder(const char* pszPath);

// The memory a process could hold pictures in: the machine's physical memory,
// and in the 32-bit build no more than its address space.
uint64_t PlatformMemorySize();

// The longest path the platform's file functions take, in bytes without the
// terminating zero: 259 on Windows (MAX_PATH), PATH_MAX - 1 natively.
size_t PlatformMaxPathLength();

// The path as the platform's file system compares it: on Windows with the letters
// A to Z folded (double-byte aware); natively as it is.
std::string PlatformPathCompareKey(const std::string& strPath);

// The running program's executable, as a path the program can use; empty when
// there is none. On Windows only when the ANSI code page holds it as it is: a
// best-fit stand-in would name another folder, and what lies beside the
// program (its own plug-ins, its help page) would be taken from there.
std::string PlatformExecutablePath();

// The processors this process may run on (its affinity, which taskset or a job
// object may narrow below the machine's count); at least 1.
int PlatformProcessorCount();
