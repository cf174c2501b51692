#pragma once

#include <windows.h>

#include <exception>

namespace framework {

// The standard error report: a stop box, OK only, the application's name as
// caption, the error's text; owned by `owner`.
void ReportError(HWND owner, const std::exception& error);
void ReportUnknownError(HWND owner);

}  // namespace framework
