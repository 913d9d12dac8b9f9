#include "platform/internal/scale.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "files/folders.h"
#include "platform/internal/display.h"

namespace platform {

namespace {

constexpr double kMaxScale = 8.0;
// The pixel sizes that scale with everything else: FLTK's normal font and scroll bars.
constexpr int kNormalFontSize = 14;
constexpr int kScrollbarSize = 16;

double current = 0.0;  // 0 until decided

// A positive finite number, or 0 when the text is none.
double NumberIn(const char* text) {
    if (text == nullptr)
        return 0.0;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n')) --end;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end || !std::isfinite(value) ||
        value <= 0.0)
        return 0.0;
    return value;
}

void Apply(double scale) {
    current = scale;
    // Widgets that take FLTK's defaults (menus, tooltips, scroll bars) follow the factor too.
    FL_NORMAL_SIZE = Scaled(kNormalFontSize);
    Fl::scrollbar_size(Scaled(kScrollbarSize));
}

}  // namespace

double ChooseScale(const char* almikoScale, const char* gdkScale, const char* xftDpi) {
    double factor = NumberIn(almikoScale);
    if (factor == 0.0)
        factor = NumberIn(gdkScale);
    if (factor == 0.0)
        factor = NumberIn(xftDpi) / 96.0;
    if (factor == 0.0)
        return 1.0;
    factor = std::round(factor * 4.0) / 4.0;
    return std::clamp(factor, 1.0, kMaxScale);
}

double Scale() {
    if (current == 0.0) {
        const std::optional<std::string> almikoValue = files::Environment("ALMIKO_SCALE");
        const std::optional<std::string> gdkValue = files::Environment("GDK_SCALE");
        const char* almikoScale = almikoValue ? almikoValue->c_str() : nullptr;
        const char* gdkScale = gdkValue ? gdkValue->c_str() : nullptr;
        std::string dpi;
        // The X resources are read only when neither variable decides.
        if (NumberIn(almikoScale) == 0.0 && NumberIn(gdkScale) == 0.0)
            dpi = XResource("Xft.dpi", "Xft.Dpi");
        Apply(ChooseScale(almikoScale, gdkScale, dpi.empty() ? nullptr : dpi.c_str()));
    }
    return current;
}

void UseScale(double scale) {
    Apply(std::clamp(scale, 1.0, kMaxScale));
}

int Scaled(int pixels) {
    return static_cast<int>(std::lround(pixels * Scale()));
}

int ScaledSpan(int from, int length) {
    return Scaled(from + length) - Scaled(from);
}

int Unscaled(int pixels) {
    return static_cast<int>(std::lround(pixels / Scale()));
}

}  // namespace platform
