// The text of a multi-line edit as the shell sets it (Windows-1252, lines ending in CR LF) and
// as the toolkit shows it (UTF-8, lines ending in LF), with positions mapped both ways.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextMap {
  public:
    // Takes the 1252 text; CR LF, a lone CR and a lone LF each become one displayed LF.
    void Set(std::string_view text1252);
    const std::string& Original() const { return original_; }
    const std::string& Display() const { return display_; }
    // The 1252 position of a display byte offset (a position inside a UTF-8 sequence counts
    // as the start of its character); a displayed LF of CR LF stands at its CR.
    int ToOriginal(int displayOffset) const;
    // The display byte offset of a 1252 position; the position between CR and LF maps to the
    // line break.
    int ToDisplay(int originalPosition) const;

  private:
    std::string original_;
    std::string display_;
    std::vector<int> originalAt_;  // per display byte, and one past the end
    std::vector<int> displayAt_;   // per original byte, and one past the end
};

}  // namespace platform
