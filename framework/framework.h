#pragma once

// Everything the application uses of the framework.

#include <windows.h>
#include <commctrl.h>

#include "controls.h"
#include "dialog.h"
#include "file_dialog.h"
#include "message_map.h"
#include "paint_dc.h"
#include "startup_services.h"
#include "text.h"
#include "win_app.h"
#include "wnd.h"
