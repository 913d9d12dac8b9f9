#include "platform/widgets/fonts.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "platform/internal/scale.h"

namespace platform {

// A point is 1/72 inch and the screen is taken as 96 pixels per inch, as the templates were
// designed for; FLTK sizes are pixels.
Fl_Fontsize DialogFontSize(int pointSize) {
    if (pointSize <= 0)
        pointSize = 8;
    return static_cast<Fl_Fontsize>(std::lround(pointSize * 96.0 / 72.0));
}

Fl_Fontsize WindowFontSize() {
    return static_cast<Fl_Fontsize>(Scaled(kWindowFontSize));
}

Fl_Fontsize ScaledDialogFontSize(int pointSize) {
    return static_cast<Fl_Fontsize>(Scaled(DialogFontSize(pointSize)));
}

// The average width is measured over the 52 letters and rounded as Windows does it, so that a
// template's texts fit their controls as they were designed to.
int AverageCharWidth() {
    const int letters =
        static_cast<int>(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, (letters / 26 + 1) / 2);
}

}  // namespace platform
