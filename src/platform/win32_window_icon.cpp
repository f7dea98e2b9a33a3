// The window icon on Windows: the executable's icon resource 101, set as the
// big icon of the current window (the one whose GL context is current).
#include <windows.h>

#include "ofLog.h"
#include "platform/platform.h"

namespace {
constexpr int kIconResource = 101;
}

void setWindowIcon() {
    HWND window = WindowFromDC(wglGetCurrentDC());
    if (!window) {
        ofLogWarning() << "setWindowIcon: there is no current window";
        return;
    }
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
    if (icon) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}
