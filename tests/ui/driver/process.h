#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Starts `commandLine` (with `program`, or the first word of the line when
// null); the caller closes both handles. Fails the scenario when it cannot.
PROCESS_INFORMATION StartProcess(const wchar_t* program, const std::wstring& commandLine, DWORD flags = 0);

}  // namespace ui
