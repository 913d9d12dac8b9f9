// The fonts of the framework's windows and the font metrics that lay out their texts.
#pragma once

#include <FL/Enumerations.H>

namespace platform {

// Controls of a main window use the toolkit's normal font, dialogs the font that stands for the
// template's "Helv" 8 point. Sizes are in the program's own pixels; the functions give them
// scaled.
inline constexpr Fl_Font kWindowFont = FL_HELVETICA;
inline constexpr Fl_Fontsize kWindowFontSize = 14;
inline constexpr Fl_Font kDialogFont = FL_HELVETICA;

// The size of the main window's font on screen.
Fl_Fontsize WindowFontSize();
// The pixel size of a dialog template's font of that many points (8 when none is given), in the
// program's own pixels; ScaledDialogFontSize gives it on screen.
Fl_Fontsize DialogFontSize(int pointSize);
Fl_Fontsize ScaledDialogFontSize(int pointSize);
// Windows' average character width of the current font.
int AverageCharWidth();

}  // namespace platform
