// The help document made safe to show: the viewer reads every file the page names itself, and a
// FIFO, a device or a huge file among them would freeze the program or fill its memory. Whatever
// reaches the viewer has been checked here first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxHelpDocumentBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHelpImageBytes = std::size_t{4} << 20;
// The largest side of a picture, in pixels, as its file gives it and as the page may ask for it.
inline constexpr int kMaxHelpImageSide = 4096;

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
// Everything else stays as it is. pictures, when given, receives the paths of the pictures let
// through.
std::string SafeHelpPage(std::string_view html, const std::string& folder,
                         std::vector<std::string>* pictures = nullptr);

// Text as HTML shows it: '<', '>' and '&' written as entities.
std::string EscapeHtml(std::string_view text);

// The file a followed link names (absolute, "file:" and "#anchor" removed), or nothing for a
// link that leaves the computer (http: and the like) or stays within the page.
std::optional<std::string> LinkedFile(std::string_view uri);

}  // namespace platform
