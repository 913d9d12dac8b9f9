// The help document made safe to show: the viewer reads every file the page names itself, and a
// FIFO, a device or a huge file among them would freeze the program or fill its memory. Whatever
// reaches the viewer has been checked here first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxHelpDocumentBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHelpImageBytes = std::size_t{4} << 20;
// The largest side of a picture, in pixels, as its file gives it and as the page may ask for it.
inline constexpr int kMaxHelpImageSide = 4096;

// What the page given to the viewer keeps within, so that the viewer can neither overrun its own
// tables nor take seconds to lay the page out or draw it; the page ends where it would pass one.
// Its bytes, and its tags:
inline constexpr std::size_t kMaxHelpPageBytes = std::size_t{256} << 10;
inline constexpr std::size_t kMaxHelpElements = 5000;
// The bytes of a word, or of preformatted text between two tags or line breaks (a tab counting
// eight): the viewer draws each as one request to the X server.
inline constexpr std::size_t kMaxHelpWordBytes = 1000;
// Table cells in a row, counted as the viewer counts them (colspan included, and on across a
// table inside a cell until the next row), and tables inside tables.
inline constexpr int kMaxHelpColumns = 100;
inline constexpr int kMaxHelpTableDepth = 16;
// Tables, pictures, and words or preformatted lines longer than kLongHelpWordBytes: each can be
// wider than the page, and each that is has the viewer lay out the page again.
inline constexpr std::size_t kLongHelpWordBytes = 40;
inline constexpr std::size_t kMaxHelpWideItems = 64;
// Pixels of the pictures, as their files have them and at the sizes the page asks for.
inline constexpr std::uint64_t kMaxHelpPicturePixels = std::uint64_t{2} * 4096 * 4096;

// Whether path names a regular file (links followed) of at most limit bytes. It is not opened.
bool IsSaneFile(const std::string& path, std::size_t limit);

// The text of a help document that is a sane file (kMaxHelpDocumentBytes), read without ever
// waiting on it (a FIFO put in its place after the check is not waited for); nothing otherwise.
std::optional<std::string> ReadHelpDocument(const std::string& path);

// Whether a picture may be shown: a sane file (kMaxHelpImageBytes) that is a PNG or JPEG picture
// of at most kMaxHelpImageSide pixels a side, by its header. Other formats are not shown.
bool IsSafeHelpImage(const std::string& path);

// The page as the viewer may be given it. A picture (<img>) whose source, taken from folder when
// relative, is not a safe picture becomes its alt text; a safe one is named by its absolute path,
// with a size the page asks for kept only within kMaxHelpImageSide. A link (<a href>) to another
// file is named by "file:" and its absolute path, since the viewer would take it from the working
// folder, and so never by a name a picture has; the file is checked when the link is followed.
// Table cells, tables and fonts are rebuilt with the attributes the viewer takes safely, every
// table at the left; the structure is rebuilt as the viewer can lay it out: each table ends
// (closed at the end of the page), rows and cells stand only inside a table, each cell and row
// ends before the next, a table inside a table stands in a cell, one body, preformatted text
// closed at the end of the page; an '&' that does not
// start an entity (a name or "#" and a number, then ';', before the next tag) is written "&amp;";
// bytes that are no UTF-8 are taken as Windows-1252 and written in UTF-8; a
// tag with a '<' inside is left out; the page ends at its first NUL or where it would pass one
// of the limits above (a picture past the pixel limit becomes its alt text). Everything else
// stays as it is. pictures, when given, receives the paths of the pictures let through.
std::string SafeHelpPage(std::string_view html, const std::string& folder,
                         std::vector<std::string>* pictures = nullptr);

// Text as HTML shows it: '<', '>' and '&' written as entities.
std::string EscapeHtml(std::string_view text);

// The file a followed link names (absolute, "file:" and "#anchor" removed), or nothing for a
// link that leaves the computer (http: and the like) or stays within the page.
std::optional<std::string> LinkedFile(std::string_view uri);

}  // namespace platform
