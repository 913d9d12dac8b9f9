// The layout of static texts: lines broken at line feeds and at word ends, tabs at stops eight
// average characters apart, all in the current font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of a static text as laid out: pieces of text (UTF-8) at x offsets.
struct TextPiece {
    int x;
    std::string text;
};
using TextLine = std::vector<TextPiece>;

// Lays out a text in the current font: lines break at line feeds (a CR before one is dropped)
// and, when width > 0, before a word that would not fit; tabs move to the next stop.
std::vector<TextLine> LayoutText(std::string_view utf8, int width);
// The width of a laid-out line.
int LineWidth(const TextLine& line);
// The distance between tab stops in the current font: eight average characters.
int TabStopWidth();

}  // namespace platform
