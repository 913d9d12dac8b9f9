/*
 * Breaks UTF-8 text into lines of pieces at x offsets, which can be drawn without further
 * measuring of tabs. LayoutText splits at line feeds and wraps at spaces, and LayoutPieces turns a
 * finished line, or one being tried for its width, into pieces. All widths come from FLTK's
 * current font, so the caller must select the font with fl_font first and keep it for drawing.
 */
#include "platform/widgets/text_layout.h"

#include <FL/fl_draw.H>

#include "platform/widgets/fonts.h"

namespace platform {

int TabStopWidth() {
    return 8 * AverageCharWidth();
}

namespace {

// Lays out one line without breaking it: text pieces between tabs at their x offsets.
TextLine LayoutPieces(std::string_view line, int tabWidth) {
    TextLine pieces;
    int x = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view piece = line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (!piece.empty()) {
            pieces.push_back({x, std::string(piece)});
            x += static_cast<int>(fl_width(piece.data(), static_cast<int>(piece.size())));
        }
        if (tab == std::string_view::npos)
            break;
        // A tab moves at least one pixel on: with stops 40 apart, x = 50 goes to 80, and x = 40
        // goes to 80 as well. tabWidth is a divisor and must not be 0.
        x = (x / tabWidth + 1) * tabWidth;
        pieces.push_back({x, std::string()});  // keeps the tab's advance in the line width
        start = tab + 1;
    }
    return pieces;
}

}  // namespace

// Pieces run from left to right, so the last one's offset plus its width is the whole line's;
// after a final tab that piece is empty and the width is the tab stop.
int LineWidth(const TextLine& line) {
    if (line.empty())
        return 0;
    const TextPiece& last = line.back();
    return last.x + static_cast<int>(fl_width(last.text.c_str()));
}

std::vector<TextLine> LayoutText(std::string_view utf8, int width) {
    const int tabWidth = TabStopWidth();
    std::vector<TextLine> lines;
    std::size_t start = 0;
    // The test is <= so that an empty text, or the end after a final line feed, still gives an
    // empty line.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view paragraph = utf8.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        // Greedy word wrap: a word that does not fit begins the next line.
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i < paragraph.size()) {
            // A token is a word with the spaces before it: "aaa bbb" gives "aaa" and " bbb". The
            // spaces are dropped when the word starts a new line.
            std::size_t j = i;
            while (j < paragraph.size() && paragraph[j] == ' ') ++j;
            while (j < paragraph.size() && paragraph[j] != ' ') ++j;
            std::string token(paragraph.substr(i, j - i));
            // The joined line is measured as a whole because a tab's width depends on where it
            // stands. A word too wide by itself stays unbroken on its own line.
            if (width > 0 && !line.empty() &&
                LineWidth(LayoutPieces(line + token, tabWidth)) > width) {
                lines.push_back(LayoutPieces(line, tabWidth));
                any = true;
                token.erase(0, token.find_first_not_of(' '));
                line = token;
            } else {
                line += token;
            }
            i = j;
        }
        // An empty paragraph keeps its blank line, but spaces left over after a wrap do not add
        // one.
        if (!line.empty() || !any)
            lines.push_back(LayoutPieces(line, tabWidth));
        if (end == utf8.size())
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace platform
