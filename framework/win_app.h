#pragma once

#include <windows.h>

#include <string>

#include "framework/wnd.h"

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
inline constexpr UINT ID_HELP = 0xE146;  // 57670

// The one application object. Its constructor makes it the application; the
// entry point then calls InitInstance and ends the process when it returns
// false.
class CWinApp : public CCmdTarget {
public:
    // With no name, the application is named after its executable file
    // (without folder and extension) as found at run time.
    explicit CWinApp(const wchar_t* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Registers for restart with the restart manager when asked to.
    virtual BOOL InitInstance();
    virtual int ExitInstance() { return 0; }

    // A start-up step of the application: settings would go under this key,
    // but the program stores none, so nothing is kept of it.
    void SetRegistryKey(const wchar_t* /*key*/) {}

    // Help: there is no help file, so nothing opens.
    void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    std::wstring m_appName;

    // Called once by the entry point, before InitInstance.
    void Start(HINSTANCE instance);

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
const wchar_t* AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
