/*
 * Launches a process from a writable copy of its command line and hands both handles to the
 * caller.
 */
#include "process.h"

#include <vector>

#include "check.h"

namespace ui {

PROCESS_INFORMATION StartProcess(const wchar_t* program, const std::wstring& commandLine, DWORD flags) {
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    // The copied range ends before the string's terminator, which CreateProcessW needs.
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    UI_CHECK(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process),
             "could not start " + Narrow(commandLine));
    return process;
}

}  // namespace ui
