// Drives Quendrel.exe through its scenarios and prints one line per scenario,
// then "N passed, M failed, K skipped". Exit status 0 when none failed.
//
// quendrel-ui-driver --app Quendrel.exe --cli quendrel-cli.exe --probe app_probe.dll --work FOLDER
//                    [--full-disk FOLDER] [--only TEXT] [--screenshots LINUX_FOLDER]
// --only runs the scenarios whose names contain TEXT.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "scenarios.h"

int wmain(int argc, wchar_t** argv) {
    ui::Environment env;
    std::wstring only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--app") env.app = argv[i + 1];
        if (option == L"--cli") env.cli = argv[i + 1];
        if (option == L"--probe") env.probe = argv[i + 1];
        if (option == L"--work") env.work = argv[i + 1];
        if (option == L"--full-disk") env.fullDisk = argv[i + 1];
        if (option == L"--only") only = argv[i + 1];
        if (option == L"--screenshots") env.screenshots = ui::Narrow(argv[i + 1]);
    }
    if (env.app.empty() || env.cli.empty() || env.probe.empty() || env.work.empty()) {
        std::fputs("usage: quendrel-ui-driver --app EXE --cli EXE --probe DLL --work FOLDER [--full-disk FOLDER]\n", stderr);
        return 2;
    }
    const std::vector<ui::Scenario> all = ui::AllScenarios();
    std::vector<ui::Scenario> chosen;
    for (const ui::Scenario& scenario : all) {
        if (std::string(scenario.name).find(ui::Narrow(only)) != std::string::npos) chosen.push_back(scenario);
    }
    // A name that matches nothing is a mistake, not a run that passes.
    if (chosen.empty()) {
        std::printf("no scenario name contains \"%s\"; the scenarios are:\n", ui::Narrow(only).c_str());
        for (const ui::Scenario& scenario : all) std::printf("  %s\n", scenario.name);
        return 2;
    }
    int passed = 0, failed = 0, skipped = 0;
    for (const ui::Scenario& scenario : chosen) {
        const std::string skip = scenario.skipReason(env);
        if (!skip.empty()) {
            std::printf("SKIP %s: %s\n", scenario.name, skip.c_str());
            ++skipped;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        std::string failure;
        try {
            scenario.run(env);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failure.empty()) {
            std::printf("PASS %s (%.1f s)\n", scenario.name, seconds);
            ++passed;
        } else {
            std::printf("FAIL %s (%.1f s): %s\n", scenario.name, seconds, failure.c_str());
            ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    return failed == 0 ? 0 : 1;
}
