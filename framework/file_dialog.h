#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "framework/wnd.h"

// The shell's file dialog (IFileOpenDialog). Only the open dialog is needed.
class CFileDialog {
public:
    // `filter` is "label|pattern|label|pattern|...". With OFN_HIDEREADONLY
    // alone, neither the typed file nor its folder need exist.
    CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);

    // IDOK when the user chose a path, IDCANCEL otherwise.
    INT_PTR DoModal();

    // The chosen full path; empty after a cancel.
    std::wstring GetPathName() const { return path_; }

private:
    DWORD flags_;
    CWnd* parent_;
    std::vector<std::wstring> filter_;  // label, pattern, label, pattern, ...
    std::wstring path_;
};

