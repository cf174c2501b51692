/*
 * Holds the window calls that need the application's name or pass a mapped message on to default
 * window processing.
 */
#include "framework/wnd.h"

#include "framework/win_app.h"

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
    return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

void CWnd::OnSysCommand(UINT id, LPARAM param) { ::DefWindowProcW(m_hWnd, WM_SYSCOMMAND, id, param); }

void CWnd::OnPaint() { ::DefWindowProcW(m_hWnd, WM_PAINT, 0, 0); }
