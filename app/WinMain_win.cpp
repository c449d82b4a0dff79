// Entry of skiv.exe: the one application object and the framework's run.
#include <windows.h>
#include <objbase.h>

#include "app/BMPSkivApp.h"
#include "core/Platform.h"

static CBMPSkivApp theApp;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    // Before anything is loaded by name: a picture's folder becomes current.
    PlatformSecureDllSearch();
    // The shell's name parsing and ShellExecute want COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    theApp.m_hInstance = hInstance;
    int nResult = theApp.WinMainBody();
    ::CoUninitialize();
    return nResult;
}
