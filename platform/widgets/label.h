// Widget labels from the program's Windows-1252 texts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A widget label for a 1252 text: UTF-8, with FLTK's '@' symbol prefix escaped.
std::string LabelFrom1252(std::string_view text);

}  // namespace platform
