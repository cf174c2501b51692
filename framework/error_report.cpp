/*
 * Shows an exception's text, or a fixed sentence when there is none, in a modal stop box; what()
 * is read as UTF-8.
 */
#include "framework/error_report.h"

#include "framework/text.h"
#include "framework/win_app.h"

namespace framework {
namespace {

void ShowStopBox(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), AfxGetAppName(), MB_OK | MB_ICONSTOP);
}

}  // namespace

void ReportError(HWND owner, const std::exception& error) { ShowStopBox(owner, WideFromUtf8(error.what())); }

void ReportUnknownError(HWND owner) { ShowStopBox(owner, L"An unexpected error occurred."); }

}  // namespace framework
