#include "app/QuendrelApp.h"

#include "app/QuendrelDlg.h"

BEGIN_MESSAGE_MAP(CQuendrelApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuendrelApp::CQuendrelApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }

CQuendrelApp theApp;

BOOL CQuendrelApp::InitInstance() {
    // The progress bar's class is among the Windows 95 classes.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();

    // Shared service object for shell-browsing controls; the dialogs hold none.
    CShellManager* shellManager = new CShellManager;
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CQuendrelDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();

    delete shellManager;
    ControlBarCleanUp();
    // The dialog has been closed: end the application rather than start a
    // message loop.
    return FALSE;
}
