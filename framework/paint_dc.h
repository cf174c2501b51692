#pragma once

#include "framework/wnd.h"

// The paint context of one WM_PAINT: BeginPaint on construction, EndPaint on
// destruction.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* window) : window_(window->m_hWnd) { m_hDC = ::BeginPaint(window_, &m_ps); }
    ~CPaintDC() { ::EndPaint(window_, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

    PAINTSTRUCT m_ps{};
    HDC m_hDC = nullptr;

private:
    HWND window_;
};
