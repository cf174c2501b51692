#pragma once

#include "framework/wnd.h"

// What DoDataExchange binds controls of: the dialog. Controls are only ever
// bound here, never read or written, so there is no direction to tell.
class CDataExchange {
public:
    explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}
    CWnd* m_pDlgWnd;
};

// Binds the dialog's control `id` to `control`.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// A modal dialog from a template resource. Messages reach the class's message
// map; an exception a handler lets out is reported in a stop box owned by the
// dialog, which goes on running.
class CDialog : public CWnd {
public:
    CDialog(UINT templateId, CWnd* parent);
    ~CDialog() override = default;

    // Runs the dialog until it ends; returns IDOK, IDCANCEL or -1 when it
    // could not be created.
    virtual INT_PTR DoModal();

protected:
    virtual void DoDataExchange(CDataExchange* exchange);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);  // binds the controls, whichever way is asked

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void CenterOnOwner();
    HWND FocusedPushButton() const;

    UINT templateId_;
    CWnd* parent_;
};

class CDialogEx : public CDialog {
public:
    CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
};
