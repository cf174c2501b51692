/*
 * Runs a modal dialog from a template resource and turns its window messages into calls on a
 * CDialog object. DoModal passes the object to DialogProc, which stores it with the window at
 * WM_INITDIALOG and forwards messages to Dispatch. Dispatch looks handlers up in the message maps,
 * with fallbacks for OK and Cancel. m_hWnd is set at WM_INITDIALOG and cleared once
 * DialogBoxParamW returns.
 */
#include "framework/dialog.h"

#include <exception>

#include "framework/error_report.h"
#include "framework/win_app.h"

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    // Only an unbound control is looked up, so repeated UpdateData calls leave existing bindings
    // alone.
    if (!control.m_hWnd) control.m_hWnd = ::GetDlgItem(exchange->m_pDlgWnd->m_hWnd, id);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

INT_PTR CDialog::DoModal() {
    // With no parent the application's main window owns the dialog, and is
    // disabled while it runs.
    HWND owner = parent_ ? parent_->m_hWnd : nullptr;
    // The main window may be this very dialog, which cannot own itself.
    if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd && AfxGetApp()->m_pMainWnd != this) {
        owner = AfxGetApp()->m_pMainWnd->m_hWnd;
    }
    const INT_PTR result = ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(templateId_), owner,
                                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

void CDialog::DoDataExchange(CDataExchange* /*exchange*/) {}

BOOL CDialog::UpdateData(BOOL /*saveAndValidate*/) {
    CDataExchange exchange(this);
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// EndDialog only marks the dialog as ending; the window is destroyed after the dialog procedure
// returns, so m_hWnd still works in the rest of a handler.
void CDialog::OnOK() { ::EndDialog(m_hWnd, IDOK); }

void CDialog::OnCancel() { ::EndDialog(m_hWnd, IDCANCEL); }

void CDialog::CenterOnOwner() {
    RECT area{};
    const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner gives no useful place on screen, so the monitor's work area is
    // used instead.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // An owner from 100 to 900 and a dialog 300 wide give a left edge of 100 + (800 - 300) / 2 =
    // 350.
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CDialog::FocusedPushButton() const {
    const HWND focus = ::GetFocus();
    // Only a direct child counts; focus deeper down, as in the edit field inside a combo box,
    // gives null.
    if (!focus || ::GetParent(focus) != m_hWnd) return nullptr;
    const LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focus : nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while DWLP_USER is still zero;
    // FALSE leaves them to the dialog manager.
    if (!dialog) return FALSE;
    // No exception may unwind through the system's frames that called us.
    try {
        return dialog->Dispatch(message, wParam, lParam);
    } catch (const std::exception& error) {
        framework::ReportError(window, error);
    } catch (...) {
        framework::ReportUnknownError(window);
    }
    return TRUE;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace framework;
    if (message == WM_INITDIALOG) {
        CenterOnOwner();
        return OnInitDialog();
    }
    if (message == WM_COMMAND) {
        // BN_CLICKED is 0, the code a menu command carries too, so both match the same entries.
        const UINT code = HIWORD(wParam);
        const UINT id = LOWORD(wParam);
        // The maps come first, so an entry for IDOK or IDCANCEL replaces the OnOK and OnCancel
        // fallbacks below.
        if (OnCmdMsg(code, id)) return TRUE;
        // Enter arrives as IDOK. Where no OK button sent it, it presses the
        // focused push button, as the dialog manager's default button would.
        if (code == BN_CLICKED && id == IDOK && !::GetDlgItem(m_hWnd, IDOK)) {
            if (const HWND button = FocusedPushButton()) {
                if (OnCmdMsg(BN_CLICKED, static_cast<UINT>(::GetDlgCtrlID(button)))) return TRUE;
            }
        }
        // Enter also ends up here when the focused button has no handler.
        if (code == BN_CLICKED && id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (code == BN_CLICKED && id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        // Commands nobody in the dialog handles go to the application.
        return AfxGetApp() && AfxGetApp()->OnCmdMsg(code, id);
    }
    // Messages other than WM_COMMAND are matched by number alone, so code and id are passed as 0.
    const MessageMapEntry* entry = FindEntry(message, 0, 0);
    if (!entry) return FALSE;
    if (auto* handler = std::get_if<VoidHandler>(&entry->handler)) {
        (this->*(*handler))();
        return TRUE;
    }
    if (auto* handler = std::get_if<SysCommandHandler>(&entry->handler)) {
        (this->*(*handler))(static_cast<UINT>(wParam), lParam);
        return TRUE;
    }
    if (auto* handler = std::get_if<QueryIconHandler>(&entry->handler)) {
        // WM_QUERYDRAGICON is one of the messages whose result a dialog
        // procedure returns directly.
        return reinterpret_cast<INT_PTR>((this->*(*handler))());
    }
    return FALSE;
}
