#include "screenshot.h"

#include <windows.h>

#include <filesystem>
#include <vector>

#include "check.h"
#include "window_search.h"

namespace ui {

void Screenshot(const std::string& folder, const std::string& name) {
    if (folder.empty()) return;
    const std::string target = folder + "/" + name + ".png";
    // Written under another name and moved, so a file that exists is whole.
    const std::string command = "/bin/sh -c \"import -window root '" + target + ".part.png' && mv '" + target +
                                ".part.png' '" + target + "'\"";
    // Started here rather than through StartProcess: through the helper, the
    // driver's standard output was lost under Wine once this Linux process
    // ran (seen every time, cause not found); this form keeps it.
    std::wstring wide(command.begin(), command.end());
    std::vector<wchar_t> line(wide.begin(), wide.end());
    line.push_back(L'\0');
    std::filesystem::path windowsTarget = L"Z:" + std::wstring(target.begin(), target.end());
    std::error_code ignored;
    std::filesystem::remove(windowsTarget, ignored);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    UI_CHECK(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process),
             "could not start import");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine cannot wait for a Linux process: wait for its file.
    UI_CHECK(WaitUntil([&] { return std::filesystem::exists(windowsTarget, ignored); }, 20s),
             "no screenshot " + target);
}

}  // namespace ui
