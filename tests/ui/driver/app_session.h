#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app_probe.h"
#include "window_search.h"

namespace ui {

struct MessageBoxSeen {
    std::wstring text;
    std::wstring caption;
    std::wstring icon;  // "none", "stop", ... as the probe tells
};

// One run of Quendrel.exe, worked as a user would. Ends the process, if it
// still runs, when the session ends.
class AppSession {
public:
    AppSession(const std::wstring& program, const std::wstring& probeDll, const std::wstring& arguments = L"");
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    HWND main() const { return main_; }
    DWORD threadId() const { return threadId_; }
    AppProbe& probe() { return *probe_; }

    // "Open Wave File": types `path` into the open dialog and confirms it.
    void OpenFile(const std::wstring& path);
    // "Open Wave File", then Cancel in the open dialog; `whileOpen` runs
    // while the dialog shows.
    void OpenAndCancel(const std::function<void()>& whileOpen = {});
    void ClickSave();

    // Waits for a message box owned by the main dialog, reads it, presses OK.
    MessageBoxSeen NextMessageBox();
    // True when no message box shows up within `wait`.
    bool NoMessageBoxWithin(std::chrono::milliseconds wait);

    // The main dialog's control `id`, visible or not.
    HWND Control(int id) const { return GetDlgItem(main_, id); }

    bool WaitForExit(std::chrono::milliseconds timeout = 5s);

    // Waits for a visible dialog of the app, owned by the main dialog, with
    // the given caption.
    HWND WaitForDialog(const std::wstring& caption);

private:
    HWND FindMessageBox() const;

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
    DWORD threadId_ = 0;
    std::unique_ptr<AppProbe> probe_;
};

}  // namespace ui
