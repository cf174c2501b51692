/*
 * Shows the shell's open dialog and keeps the path the user picks. The constructor splits the
 * filter string; DoModal starts COM, configures and shows the dialog, then copies the path. Small
 * owner types release COM, the interfaces and the shell's string on every return. A failed
 * creation, Show or result gives IDCANCEL and an empty path, just as a cancel does.
 */
#include "framework/file_dialog.h"

#include <shobjidl.h>

#include "framework/win_app.h"

namespace {

// COM for the calling thread, for as long as the dialog runs.
class ComApartment {
public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        // S_FALSE, for a thread where COM was already initialised, also needs its matching
        // CoUninitialize; a failure must not have one.
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// Owns one reference to a COM object.
template <class Interface>
class ComReference {
public:
    ComReference() = default;
    ~ComReference() {
        if (pointer_) pointer_->Release();
    }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface** Receive() { return &pointer_; }
    void** ReceiveVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// Owns a string the shell allocated with the COM allocator.
class ShellString {
public:
    ~ShellString() { ::CoTaskMemFree(text_); }
    PWSTR* Receive() { return &text_; }
    const wchar_t* get() const { return text_; }

private:
    PWSTR text_ = nullptr;
};

}  // namespace

CFileDialog::CFileDialog(BOOL /*openFileDialog*/, const wchar_t* /*defaultExtension*/, const wchar_t* /*fileName*/,
                         DWORD flags, const wchar_t* filter, CWnd* parent, DWORD /*size*/, BOOL /*vistaStyle*/)
    : flags_(flags), parent_(parent) {
    std::wstring part;
    // Only text followed by a bar is kept: "Wave|*.wav|" gives two parts, but without the last bar
    // the pattern is dropped.
    for (const wchar_t* c = filter; c && *c; ++c) {
        if (*c == L'|') {
            filter_.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
}

INT_PTR CFileDialog::DoModal() {
    path_.clear();
    // Declared before the interface holders so that it is destroyed after they have released their
    // objects.
    ComApartment apartment;
    ComReference<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  dialog.ReceiveVoid()))) {
        return IDCANCEL;
    }
    std::vector<COMDLG_FILTERSPEC> types;
    // The specs only point into filter_, and an unpaired last label is left out: three parts give
    // one type.
    for (std::size_t i = 0; i + 1 < filter_.size(); i += 2) types.push_back({filter_[i].c_str(), filter_[i + 1].c_str()});
    if (!types.empty()) dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());

    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM;
    // The shell's open dialog has both options on by default, so they are cleared unless the
    // caller asked for them.
    if (!(flags_ & OFN_FILEMUSTEXIST)) options &= ~FOS_FILEMUSTEXIST;
    if (!(flags_ & OFN_PATHMUSTEXIST)) options &= ~FOS_PATHMUSTEXIST;
    dialog->SetOptions(options);

    HWND owner = parent_ ? parent_->m_hWnd : nullptr;
    if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd) owner = AfxGetApp()->m_pMainWnd->m_hWnd;
    if (FAILED(dialog->Show(owner))) return IDCANCEL;

    ComReference<IShellItem> item;
    ShellString name;
    if (FAILED(dialog->GetResult(item.Receive())) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, name.Receive()))) {
        return IDCANCEL;
    }
    path_ = name.get();
    return IDOK;
}
