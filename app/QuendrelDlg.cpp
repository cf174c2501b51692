/*
 * Runs the main window, where one button picks a wave file and reads its header and the other
 * exports that file's samples. The two handlers share m_path and m_header: opening fills them and
 * saving reads them, so a save works on whatever the last open left there. Both turn their outcome
 * into text for ShowMessage.
 */
#include "app/QuendrelDlg.h"

#include "app/AboutDlg.h"
#include "app/ProgressPanel.h"
#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"

CQuendrelDlg::CQuendrelDlg(CWnd* parent)
    : CDialogEx(IDD_QUENDREL_DIALOG, parent),
      m_appIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

void CQuendrelDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROCESSING_LABEL, m_processingLabel);
    DDX_Control(exchange, IDC_PROGRESS, m_progress);
}

BEGIN_MESSAGE_MAP(CQuendrelDlg, CDialogEx)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_OPEN_WAVE_FILE, &CQuendrelDlg::OpenWaveFile)
    ON_BN_CLICKED(IDC_SAVE_HEX_FILE, &CQuendrelDlg::SaveHexFile)
END_MESSAGE_MAP()

BOOL CQuendrelDlg::OnInitDialog() {
    // The base class runs DoDataExchange here, which attaches m_progress to its window; the range,
    // step and position set below need that window.
    CDialogEx::OnInitDialog();

    // "About Quendrel..." under a separator in the system menu.
    if (HMENU systemMenu = GetSystemMenu(FALSE)) {
        wchar_t aboutText[64] = {};
        if (::LoadStringW(AfxGetInstanceHandle(), IDS_ABOUTBOX, aboutText, 64) > 0) {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }

    SetIcon(m_appIcon, TRUE);
    SetIcon(m_appIcon, FALSE);

    m_progress.SetRange(0, 100);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    return TRUE;
}

void CQuendrelDlg::OnSysCommand(UINT id, LPARAM param) {
    // Windows uses the low four bits of a system command itself, so they are masked off before the
    // comparison.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialogEx::OnSysCommand(id, param);
    }
}

// Minimized, the window shows its icon centred; otherwise the dialog paints
// itself as usual.
void CQuendrelDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    // CPaintDC validates the window, without which WM_PAINT would keep coming. The base class does
    // its own painting above, so only one of the two may run.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    // The + 1 rounds an odd margin up: a client area 37 wide and an icon 32 wide give 6 / 2 = 3.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_appIcon);
}

HCURSOR CQuendrelDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_appIcon); }

void CQuendrelDlg::ShowMessage(std::string_view text) {
    // An outcome with no text shows no box.
    if (text.empty()) return;
    MessageBox(framework::WideFromUtf8(text).c_str(), nullptr, MB_OK);
}

void CQuendrelDlg::OpenWaveFile() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"wav Files (*.wav)|*.wav|", nullptr, 0, TRUE);
    dialog.DoModal();
    // A cancelled dialog yields the empty path: the selection is cleared.
    m_path = dialog.GetPathName();
    ShowMessage(quendrel::OpenOutcomeMessage(quendrel::ReadWaveHeader(m_path, m_header)));
}

// A failed read or write raises quendrel::FileError, which the framework
// reports in a stop box; the progress panel is hidden before that.
void CQuendrelDlg::SaveHexFile() {
    // Local to this call, so that its destructor takes the panel's procedure off the bar even when
    // an exception leaves; that procedure holds a pointer to the panel.
    ProgressPanel panel(m_processingLabel, m_progress);
    ShowMessage(quendrel::SaveOutcomeMessage(quendrel::SaveHexFile(m_path, m_header, panel)));
}
