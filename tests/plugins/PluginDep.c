/* A DLL that the test plug-in "dep" imports, built twice under one name
 * (skivdep.dll): the one that goes beside the plug-in, and one that a test plants
 * in the picture's folder (SKIV_DEP_PLANTED). Each notes that it was loaded in a
 * file beside itself, its own path with ".loaded" appended, so a test can tell
 * which of the two the program took. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
    char szPath[MAX_PATH + 8];
    DWORD n;
    HANDLE h;
    (void)pReserved;
    if (dwReason != DLL_PROCESS_ATTACH) return TRUE;
    n = GetModuleFileNameA(hInstance, szPath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    lstrcatA(szPath, ".loaded");
    h = CreateFileA(szPath, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return TRUE;
}

__declspec(dllexport) int SkivDepKind(void) {
#ifdef SKIV_DEP_PLANTED
    return 2;
#else
    return 1;
#endif
}
