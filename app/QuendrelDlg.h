#pragma once

#include <string>

#include "core/wave/wave_header.h"
#include "framework/framework.h"
#include "resources/resource.h"

class CQuendrelDlg : public CDialogEx {
public:
    explicit CQuendrelDlg(CWnd* parent = nullptr);
    ~CQuendrelDlg() override = default;

    enum { IDD = IDD_QUENDREL_DIALOG };

    // "Open Wave File": picks a file, remembers its path and header, and says
    // whether it is a wave file.
    void OpenWaveFile();
    // "Save Hex File": writes the remembered file's samples to <path>.h.
    void SaveHexFile();

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM param);
    void OnPaint();
    HCURSOR OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()

private:
    void ShowMessage(std::string_view text);

    quendrel::WaveHeader m_header{};
    std::wstring m_path;
    HICON m_appIcon;
    CStatic m_processingLabel;
    CProgressCtrl m_progress;
};
