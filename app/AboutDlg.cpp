/*
 * The about box adds no message handlers, so CDialogEx handles everything.
 */
#include "app/AboutDlg.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
END_MESSAGE_MAP()
