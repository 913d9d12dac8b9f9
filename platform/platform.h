// Everything the shell uses of the platform layer: the window framework (a header per class),
// the services under their Windows names (settings files and program start among them), the
// watch on the day folder, the resource templates and Windows-1252 literals.
#pragma once

#include "charset/literal.h"
#include "platform/application.h"
#include "platform/button.h"
#include "platform/control.h"
#include "platform/dialog.h"
#include "platform/edit.h"
#include "platform/folder_watch.h"
#include "platform/input_dialog.h"
#include "platform/radio_button.h"
#include "platform/response_table.h"
#include "platform/services.h"
#include "platform/static.h"
#include "system/profile.h"
#include "system/winexec.h"
#include "platform/templates.h"
#include "platform/window.h"
#include "platform/windows_object.h"
#include "platform/wintypes.h"
