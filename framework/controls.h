/*
 * Turns progress bar calls into messages sent to the handle in CWnd, so a control must be bound,
 * as by DDX_Control, before use.
 */
#pragma once

#include <commctrl.h>

#include "framework/wnd.h"

class CStatic : public CWnd {};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, step)); }
    int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, position)); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
