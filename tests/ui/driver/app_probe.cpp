/*
 * Creates the shared mapping, loads the probe DLL and hooks it into the app's thread, so that Ask
 * can send a question and read the answer from the mapping. The mapping has to exist before a
 * question goes out, because the hook procedure only opens it by name.
 */
#include "app_probe.h"

#include "check.h"
#include "window_search.h"

namespace ui {

AppProbe::AppProbe(const std::wstring& probeDll, DWORD appThreadId)
    : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096 * sizeof(wchar_t),
                                  L"QuendrelProbe")),
      probe_(LoadLibraryW(probeDll.c_str())),
      hook_(nullptr) {
    UI_CHECK(mapping_ && probe_, "could not prepare the probe " + Narrow(probeDll));
    auto procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(probe_, "AppProbeHook")));
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, procedure, probe_, appThreadId);
    UI_CHECK(hook_, "could not hook the app's thread");
}

// Undoes the constructor backwards: the hook goes before the DLL that holds its procedure.
AppProbe::~AppProbe() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (probe_) FreeLibrary(probe_);
    if (mapping_) CloseHandle(mapping_);
}

std::wstring AppProbe::Ask(HWND window, WPARAM question) {
    auto* view = static_cast<wchar_t*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0));
    UI_CHECK(view, "could not read the shared memory");
    // Emptied first, so that a question nobody answers reads as an empty string, not as the
    // previous answer.
    view[0] = L'\0';
    Send(window, RegisterWindowMessageW(L"QuendrelProbe"), question);
    std::wstring answer(view);
    UnmapViewOfFile(view);
    return answer;
}

std::wstring AppProbe::SystemMenu(HWND window) { return Ask(window, 1); }

std::wstring AppProbe::IconKind(HWND messageBox) { return Ask(messageBox, 2); }

}  // namespace ui
