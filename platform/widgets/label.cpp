/*
 * Converts Windows-1252 text to UTF-8 and doubles '@', so "a@b" becomes "a@@b" and FLTK draws a
 * single '@'.
 */
#include "platform/widgets/label.h"

#include "charset/charset.h"

namespace platform {

std::string LabelFrom1252(std::string_view text) {
    std::string label;
    for (const char c : charset::Utf8From1252(text)) {
        label.push_back(c);
        if (c == '@')
            label.push_back('@');
    }
    return label;
}

}  // namespace platform
