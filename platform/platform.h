// Everything the shell uses of the platform layer: the window framework, the services under
// their Windows names (settings files and program start among them), the resource templates and
// Windows-1252 literals.
#pragma once

#include "charset/literal.h"
#include "platform/framework.h"
#include "platform/services.h"
#include "platform/system/profile.h"
#include "platform/system/winexec.h"
#include "platform/templates.h"
#include "platform/wintypes.h"
