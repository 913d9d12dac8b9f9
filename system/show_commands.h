// The Windows show commands: how a window or a started program is to appear. The window framework
// and WinExec take them.
#pragma once

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
