// The program's resources: the menu, the dialog templates, the input box and icon 1. The
// application passes the table as its instance handle.
#pragma once

#include "platform/templates.h"
#include "resources/ids.h"

extern const TResourceTable AlmikoResources;
