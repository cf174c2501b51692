/*
 * The application object, whose InitInstance runs the main dialog to its end.
 */
#pragma once

#include "framework/framework.h"

class CQuendrelApp : public CWinApp {
public:
    CQuendrelApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CQuendrelApp theApp;
