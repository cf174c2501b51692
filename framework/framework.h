#pragma once

// Everything the application uses of the framework.

#include <windows.h>
#include <commctrl.h>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/file_dialog.h"
#include "framework/message_map.h"
#include "framework/paint_dc.h"
#include "framework/startup_services.h"
#include "framework/text.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
