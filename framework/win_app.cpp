/*
 * Keeps the pointer to the one application object and answers the global lookups from it. The
 * constructor sets the pointer, so the object must exist before wWinMain asks for it; Start then
 * records the instance and settles the name.
 */
#include "framework/win_app.h"

#include <filesystem>

namespace {
CWinApp* theApplication = nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const wchar_t* appName) {
    if (appName) m_appName = appName;
    theApplication = this;
}

CWinApp::~CWinApp() { theApplication = nullptr; }

void CWinApp::Start(HINSTANCE instance) {
    m_hInstance = instance;
    if (!m_appName.empty()) return;
    std::wstring module(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
        // A length equal to the buffer's size means the path was cut off, so the buffer doubles
        // from MAX_PATH until it fits.
        if (length < module.size()) {
            module.resize(length);
            break;
        }
        module.resize(module.size() * 2);
    }
    m_appName = std::filesystem::path(module).stem().wstring();
}

BOOL CWinApp::InitInstance() {
    if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) {
        ::RegisterApplicationRestart(nullptr, 0);
    }
    return TRUE;
}

CWinApp* AfxGetApp() { return theApplication; }

const wchar_t* AfxGetAppName() { return theApplication ? theApplication->m_appName.c_str() : L""; }

HINSTANCE AfxGetInstanceHandle() { return theApplication ? theApplication->m_hInstance : ::GetModuleHandleW(nullptr); }
