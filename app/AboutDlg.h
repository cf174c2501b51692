/*
 * A dialog built from the IDD_ABOUTBOX template, with no behaviour beyond CDialogEx's.
 */
#pragma once

#include "framework/framework.h"
#include "resources/resource.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}
    ~CAboutDlg() override = default;

    enum { IDD = IDD_ABOUTBOX };

    DECLARE_MESSAGE_MAP()
};
