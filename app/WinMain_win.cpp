// Entry of skiv.exe: the one application object and the framework's run.
#include <windows.h>
#include <objbase.h>

#include "app/BMPSkivApp.h"

static CBMPSkivApp theApp;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    // The shell's name parsing and ShellExecute want COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    theApp.m_hInstance = hInstance;
    int nResult = theApp.WinMainBody();
    ::CoUninitialize();
    return nResult;
}
