// Waits until skiv's main window is up in the current desktop, for scripts that
// take screenshots: skiv_waitwindow TIMEOUT_MS [--close]. With --close the window
// is asked to close and the tool waits until it is gone. Exit 0 when found.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool IsSkivCaption(const char* text) {
    size_t n = std::strlen(text);
    if (std::strcmp(text, "skiv") == 0) return true;
    return n > 7 && std::strcmp(text + n - 7, " - skiv") == 0;
}

BOOL CALLBACK FindFrame(HWND hwnd, LPARAM lParam) {
    char text[512] = "";
    if (!IsWindowVisible(hwnd)) return TRUE;
    GetWindowTextA(hwnd, text, sizeof text);
    if (!IsSkivCaption(text)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
}

HWND FindSkiv() {
    HWND found = nullptr;
    EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD limit = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 30000;
    bool close = argc > 2 && std::strcmp(argv[2], "--close") == 0;
    DWORD start = GetTickCount();
    HWND hwnd = nullptr;
    while (!(hwnd = FindSkiv())) {
        if (GetTickCount() - start > limit) return 1;
        Sleep(100);
    }
    if (!close) {
        // Give the first paint and the idle-time work a moment.
        Sleep(500);
        return 0;
    }
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    while (IsWindow(hwnd)) {
        if (GetTickCount() - start > limit) return 1;
        Sleep(100);
    }
    return 0;
}
