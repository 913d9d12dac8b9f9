#include "platform/textmap.h"

#include <algorithm>

#include "charset/charset.h"

namespace platform {

void TextMap::Set(std::string_view text1252) {
    original_.assign(text1252);
    display_.clear();
    originalAt_.clear();
    displayAt_.assign(original_.size() + 1, 0);
    display_.reserve(original_.size() + original_.size() / 8);
    originalAt_.reserve(original_.size() + original_.size() / 8 + 1);
    for (std::size_t i = 0; i < original_.size(); ++i) {
        const int displayOffset = static_cast<int>(display_.size());
        displayAt_[i] = displayOffset;
        const char c = original_[i];
        if (c == '\r' || c == '\n') {
            display_.push_back('\n');
            originalAt_.push_back(static_cast<int>(i));
            if (c == '\r' && i + 1 < original_.size() && original_[i + 1] == '\n')
                displayAt_[++i] = displayOffset;
            continue;
        }
        const std::string utf8 = charset::Utf8From1252(std::string_view(&original_[i], 1));
        display_ += utf8;
        originalAt_.insert(originalAt_.end(), utf8.size(), static_cast<int>(i));
    }
    displayAt_[original_.size()] = static_cast<int>(display_.size());
    originalAt_.push_back(static_cast<int>(original_.size()));
}

int TextMap::ToOriginal(int displayOffset) const {
    if (originalAt_.empty())
        return 0;
    const int last = static_cast<int>(originalAt_.size()) - 1;
    return originalAt_[std::clamp(displayOffset, 0, last)];
}

int TextMap::ToDisplay(int originalPosition) const {
    if (displayAt_.empty())
        return 0;
    const int last = static_cast<int>(displayAt_.size()) - 1;
    return displayAt_[std::clamp(originalPosition, 0, last)];
}

}  // namespace platform
