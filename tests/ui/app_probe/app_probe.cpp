// Loaded into Quendrel by a WH_CALLWNDPROC hook, it answers what another
// process cannot read under Wine. When a window of the app's thread receives
// the registered message "QuendrelProbe", it writes its answer into the named
// file mapping "QuendrelProbe":
//   wParam 1, the main window: its system menu, one item per line as
//            "text<TAB>id", a separator as "-";
//   wParam 2, a message box: the standard icon it shows ("stop",
//            "information", "warning", "question", "other" or "none").

#include <windows.h>

#include <string>

namespace {

std::wstring SystemMenu(HWND window) {
    std::wstring lines;
    HMENU menu = GetSystemMenu(window, FALSE);
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 127;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
        lines += (item.fType & MFT_SEPARATOR) ? std::wstring(L"-") : std::wstring(text);
        lines += L"\t" + std::to_wstring(item.wID) + L"\n";
    }
    return lines;
}

std::wstring IconKind(HWND box) {
    HICON shown = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child && !shown; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        }
    }
    if (!shown) return L"none";
    const struct {
        LPCWSTR id;
        const wchar_t* name;
    } kinds[] = {{IDI_HAND, L"stop"}, {IDI_ASTERISK, L"information"}, {IDI_EXCLAMATION, L"warning"},
                 {IDI_QUESTION, L"question"}};
    for (const auto& kind : kinds) {
        if (shown == LoadIconW(nullptr, kind.id)) return kind.name;
    }
    return L"other";
}

void Answer(const std::wstring& text) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, L"QuendrelProbe");
    if (!mapping) return;
    if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) {
        lstrcpynW(static_cast<wchar_t*>(view), text.c_str(), 4096);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK AppProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT request = RegisterWindowMessageW(L"QuendrelProbe");
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Nothing may unwind into the app's message loop: without an answer
        // the driver's check fails instead.
        try {
            if (message->message == request) Answer(message->wParam == 1 ? SystemMenu(message->hwnd) : IconKind(message->hwnd));
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
