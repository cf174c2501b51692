#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct Environment {
    std::wstring app;        // Quendrel.exe
    std::wstring cli;        // quendrel-cli.exe
    std::wstring probe;      // the probe DLL hooked into the app
    std::wstring work;       // a folder for fixtures and outputs
    std::wstring fullDisk;   // a folder on a nearly full filesystem; empty when there is none
    std::string screenshots; // a Linux folder for screenshots; empty for none
};

struct Scenario {
    const char* name;
    std::function<void(const Environment&)> run;
    // Set when the scenario cannot run here; it is then skipped, not passed.
    std::function<std::string(const Environment&)> skipReason;
};

std::vector<Scenario> AllScenarios();

}  // namespace ui
