// The program's one scale factor. The shell and the templates give every position and size in
// the program's own pixels, as designed for a 96-dpi screen; the platform multiplies each pixel
// it places by the factor, so that on a high-density screen the windows keep their layout at
// the size their users expect.
#pragma once

namespace platform {

// The factor: ALMIKO_SCALE when it holds a number, else GDK_SCALE, else the X server's Xft.dpi
// over 96; rounded to a quarter, never below 1 (nor above 8). Decided once, when first asked
// (OpenDisplay asks).
double Scale();
// The choice itself, from the three texts (each may be nullptr).
double ChooseScale(const char* almikoScale, const char* gdkScale, const char* xftDpi);
// Replaces the factor (tests); the widgets made from then on use it.
void UseScale(double scale);

// A position or length in the program's own pixels, as screen pixels.
int Scaled(int pixels);
// A span from a position: the screen pixels between the scaled edges, so that spans that meet
// at scale 1 meet at every scale.
int ScaledSpan(int from, int length);
// Screen pixels as the program's own.
int Unscaled(int pixels);

}  // namespace platform
