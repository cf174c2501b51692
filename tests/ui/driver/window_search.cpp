/*
 * Finds and reads windows that belong to another process, by enumerating top-level windows and
 * sending messages that give up after a time limit. FindTopLevel makes one pass; WaitForWindow and
 * WaitUntil repeat a caller's lookup or condition until it succeeds or time runs out. No state is
 * kept between calls, so each search sees the windows as they are at that moment.
 */
#include "window_search.h"

#include <exception>
#include <thread>

#include "check.h"

namespace ui {

std::string Narrow(const std::wstring& text) {
    // WideCharToMultiByte fails on a zero length, so empty text is answered first. Passing the
    // explicit length keeps a terminator out of the count.
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring TextOf(HWND window) {
    LRESULT length = 0;
    if (!SendWithin(window, WM_GETTEXTLENGTH, 0, 0, &length, 5s)) return {};
    // WM_GETTEXT counts the terminator in its buffer size but not in its answer: a five-letter
    // title needs 6 characters, answers 5, and the resize drops the spare one.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    SendWithin(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied, 5s);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool Visible(HWND window) { return window && IsWindowVisible(window); }

HWND FindTopLevel(DWORD process, const wchar_t* className, const std::function<bool(HWND)>& accept) {
    struct Search {
        DWORD process;
        const wchar_t* className;
        const std::function<bool(HWND)>* accept;
        HWND found;
        std::exception_ptr failure;
    } search{process, className, &accept, nullptr, nullptr};
    // No exception may unwind through EnumWindows: it is kept and raised
    // again once the enumeration has returned.
    EnumWindows(
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            try {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // `accept` comes last, so it is asked only about visible windows of the right
                // process and class.
                if (owner != s->process || !IsWindowVisible(window) || ClassOf(window) != s->className) return TRUE;
                if (!(*s->accept)(window)) return TRUE;
                s->found = window;
            } catch (...) {
                s->failure = std::current_exception();
            }
            // Reached after a match or an exception; FALSE ends the enumeration in both cases.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.failure) std::rethrow_exception(search.failure);
    return search.found;
}

HWND WaitForWindow(const std::function<HWND()>& find, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (HWND window = find()) return window;
        // Checked after the poll, so `find` runs at least once even with a zero timeout.
        if (std::chrono::steady_clock::now() > end) return nullptr;
        std::this_thread::sleep_for(5ms);
    }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

HWND VisibleChild(HWND parent, int id) {
    HWND child = GetDlgItem(parent, id);
    return Visible(child) ? child : nullptr;
}

void Click(HWND button) {
    // Posted: a sent click would wait for the modal dialog it opens.
    PostMessageW(button, BM_CLICK, 0, 0);
}

bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                std::chrono::milliseconds timeout) {
    DWORD_PTR answer = 0;
    const bool sent = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                          static_cast<UINT>(timeout.count()), &answer) != 0;
    // Stored even when the send failed, so only the return value tells an answer of 0 from no
    // answer.
    if (result) *result = static_cast<LRESULT>(answer);
    return sent;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    UI_CHECK(SendWithin(window, message, wParam, lParam, &result, 5s), "window did not answer");
    return result;
}

}  // namespace ui
