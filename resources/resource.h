// Resource ids, shared by the resource script and the code.
#pragma once

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_QUENDREL_DIALOG 102

// Strings
#define IDS_ABOUTBOX 101

// Icon and bitmap
#define IDR_MAINFRAME 128
#define IDB_BANNER 130

// Controls of the main dialog
#define IDC_OPEN_WAVE_FILE 1000
#define IDC_PROGRESS 1001
#define IDC_SAVE_HEX_FILE 1002
#define IDC_PROCESSING_LABEL 1003

// System menu command
#define IDM_ABOUTBOX 0x0010
