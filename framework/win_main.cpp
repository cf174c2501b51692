// The program's entry point: starts the one application object.

#include <windows.h>

#include <exception>

#include "framework/error_report.h"
#include "framework/win_app.h"

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    try {
        app->Start(instance);
        if (!app->InitInstance()) return app->ExitInstance();
    } catch (const std::exception& error) {
        framework::ReportError(nullptr, error);
        return 1;
    } catch (...) {
        framework::ReportUnknownError(nullptr);
        return 1;
    }
    // Quendrel's InitInstance runs everything and returns false; a message
    // loop would go here for an application that returns true.
    return app->ExitInstance();
}
