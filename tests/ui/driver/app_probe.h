#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Asks the probe DLL, hooked into the app's thread, what another process
// cannot read under Wine.
class AppProbe {
public:
    AppProbe(const std::wstring& probeDll, DWORD appThreadId);
    ~AppProbe();
    AppProbe(const AppProbe&) = delete;
    AppProbe& operator=(const AppProbe&) = delete;

    // One line per item, "text<TAB>id", a separator as "-".
    std::wstring SystemMenu(HWND window);
    // "stop", "information", "warning", "question", "other" or "none".
    std::wstring IconKind(HWND messageBox);

private:
    std::wstring Ask(HWND window, WPARAM question);

    HANDLE mapping_;
    HMODULE probe_;
    HHOOK hook_;
};

}  // namespace ui
