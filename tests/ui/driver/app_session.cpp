/*
 * Starts the app, waits for its main dialog and works it from outside through window messages. The
 * dialog gives the thread id that the probe's hook needs, so the probe is made last. Other dialogs
 * are found by process, by being owned by the main dialog, and by caption or text control. Each
 * wait that runs out becomes a failed check, except in NoMessageBoxWithin and WaitForExit, which
 * return the result.
 */
#include "app_session.h"

#include "check.h"
#include "process.h"

namespace ui {
namespace {

constexpr int kOpenDialogFileName = 0x480;
constexpr int kMessageBoxText = 0xFFFF;

bool OwnedBy(HWND window, HWND owner) { return GetWindow(window, GW_OWNER) == owner; }

}  // namespace

AppSession::AppSession(const std::wstring& program, const std::wstring& probeDll, const std::wstring& arguments) {
    process_ = StartProcess(program.c_str(), L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments));
    WaitForInputIdle(process_.hProcess, 10000);
    main_ = WaitForWindow([&] {
        return FindTopLevel(process_.dwProcessId, L"#32770",
                            [](HWND window) { return TextOf(window) == L"Quendrel V1.0"; });
    });
    UI_CHECK(main_, "the main dialog did not appear");
    threadId_ = GetWindowThreadProcessId(main_, nullptr);
    probe_ = std::make_unique<AppProbe>(probeDll, threadId_);
}

// The probe goes first, to take its hook off the app's thread before the process is ended.
AppSession::~AppSession() {
    probe_.reset();
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means that the process still runs.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND AppSession::WaitForDialog(const std::wstring& caption) {
    HWND dialog = WaitForWindow([&] {
        return FindTopLevel(process_.dwProcessId, L"#32770",
                            [&](HWND window) { return OwnedBy(window, main_) && TextOf(window) == caption; });
    });
    UI_CHECK(dialog, "no dialog \"" + Narrow(caption) + "\" appeared");
    return dialog;
}

void AppSession::OpenFile(const std::wstring& path) {
    Click(Control(1000));
    HWND dialog = WaitForDialog(L"Open");
    HWND name = WaitForWindow([&] { return VisibleChild(dialog, kOpenDialogFileName); });
    UI_CHECK(name, "the open dialog has no file name field");
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Click(GetDlgItem(dialog, IDOK));
    UI_CHECK(WaitUntil([&] { return !IsWindowVisible(dialog); }), "the open dialog did not close");
}

void AppSession::OpenAndCancel(const std::function<void()>& whileOpen) {
    Click(Control(1000));
    HWND dialog = WaitForDialog(L"Open");
    if (whileOpen) whileOpen();
    Click(GetDlgItem(dialog, IDCANCEL));
    UI_CHECK(WaitUntil([&] { return !IsWindowVisible(dialog); }), "the open dialog did not close");
}

void AppSession::ClickSave() { Click(Control(1002)); }

HWND AppSession::FindMessageBox() const {
    return FindTopLevel(process_.dwProcessId, L"#32770", [&](HWND window) {
        // Ownership alone would also match the open dialog; the text control's id tells a message
        // box apart.
        return OwnedBy(window, main_) && GetDlgItem(window, kMessageBoxText) != nullptr;
    });
}

MessageBoxSeen AppSession::NextMessageBox() {
    HWND box = WaitForWindow([&] { return FindMessageBox(); }, 60s);
    UI_CHECK(box, "no message box appeared");
    // The box can be visible a moment before its text is set.
    HWND text = GetDlgItem(box, kMessageBoxText);
    // The result is not checked: a box whose text stays empty is still reported, with empty text.
    WaitUntil([&] { return !TextOf(text).empty(); }, 2s);
    // Everything is read before OK is pressed, because the box and its icon are gone afterwards.
    MessageBoxSeen seen{TextOf(text), TextOf(box), probe_->IconKind(box)};
    Click(GetDlgItem(box, IDOK));
    UI_CHECK(WaitUntil([&] { return !IsWindowVisible(box); }), "the message box did not close");
    return seen;
}

bool AppSession::NoMessageBoxWithin(std::chrono::milliseconds wait) {
    return !WaitForWindow([&] { return FindMessageBox(); }, wait);
}

bool AppSession::WaitForExit(std::chrono::milliseconds timeout) {
    return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

}  // namespace ui
