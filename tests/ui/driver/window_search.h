#pragma once

// Finding and reading windows of another process.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace ui {

using namespace std::chrono_literals;

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
bool Visible(HWND window);

// The first visible top-level window of `process` of the given class that
// `accept` takes; null when there is none.
HWND FindTopLevel(DWORD process, const wchar_t* className, const std::function<bool(HWND)>& accept);

// Polls `find` until it returns a window or the time runs out.
HWND WaitForWindow(const std::function<HWND()>& find, std::chrono::milliseconds timeout = 10s);

// Polls `condition` until it holds or the time runs out; returns the last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// The visible child of `parent` with control id `id`; null when none.
HWND VisibleChild(HWND parent, int id);

void Click(HWND button);

// Sends across processes without blocking forever on a busy window.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                std::chrono::milliseconds timeout);

}  // namespace ui
