// notify --autostart on|off [--at HH:MM]: the autostart entry and the systemd user timer that
// post the day's reminder without being asked.
#pragma once

#include <string_view>

#include "cli/commands.h"

namespace cli {

// With on, writes the autostart entry and, where systemd's user instance runs, the timer that
// posts the reminder every day at `at` (HH:MM, local time); without, removes them all.
int Autostart(const Context& context, bool on, std::string_view at);

}  // namespace cli
