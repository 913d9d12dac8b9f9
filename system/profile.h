// Private settings files in the INI format ("[section]" lines, "key=value" lines, ';' comments),
// under the Windows names the shell calls. Text is bytes as they stand in the file (Windows-1252
// or UTF-8 alike); names match case-insensitively in their ASCII letters, which treats both
// encodings the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads the value of `key` in `section` of the settings file `fileName` into `returned`, cut to
// size - 1 bytes and always terminated; returns the number of bytes copied without the NUL.
// A missing or unreadable file, section or key gives `defaultValue` (null means empty). A file
// that is not a regular file (a directory, a FIFO) is never read, nor is a link to anything but
// a file of the user's own inside the user's home folder. Of a file larger than
// kMaxProfileBytes only the whole lines of its first kMaxProfileBytes bytes are read. A UTF-16
// file (by its byte order mark) gives its values in UTF-8. Null `section` or `key` (Windows
// lists names then) also gives the default.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* returned, int size, const char* fileName);

// The same without a caller's buffer: the whole value.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const char* fileName);

// Sets `key` in `section` to `value`: replaces the key's line, or adds the key at the end of its
// section, or the section at the end of the file, and keeps every other byte of the file as it
// was. Creates the file (0666 less the umask), and for a bare name the configuration directory
// (mode 0700), when missing.
//
// As desktop settings stores do: the writer takes the file's lock (flock; other writers' are
// waited for about two seconds in all, then the write gives up; when the file was replaced by a
// writer that held the lock meanwhile, the lock of the file now at the path is taken), reads the
// file, edits it, and
// - when the edit only adds to the end of the file (the usual case), appends it in one write in
//   place, so that nothing another program appended meanwhile is lost;
// - otherwise replaces the file whole (files::WriteFileAtomically: either wholly old or wholly
//   new, its mode and owner kept, nothing left behind by a writer that is killed).
// Just before either, it checks that the path still leads to the file it locked and read, and
// (to replace it) that the file holds what was read; when not (another program saved it
// meanwhile, say by renaming as editors and sed -i do), it starts over from the new file, a few
// times, then gives up. Edits of other writers that lock are never lost; a program that rewrites
// the file without the lock can lose an edit that lands within the replace itself.
//
// Returns false, leaving the old file untouched, when anything fails; when the file cannot be
// written directly or read whole (not a regular file, larger than kMaxProfileBytes or would
// become so, unreadable, read-only, UTF-16, a link that GetPrivateProfileString would not
// follow, a dangling link); and for a name or value that could not be read back as written (a
// line break in either, ']' in a section name, '=' in a key, a key starting with '[' or ';', an
// empty name, a null pointer: Windows would delete entries for null, which nothing here needs).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

namespace platform {

// Settings files larger than this are not settings files: only their first part is read, and
// they are never written.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Where a settings file lives. A bare name (no '/') lives in the user's configuration directory:
// $XDG_CONFIG_HOME when that is an absolute path, else $HOME/.config (HOME from the user
// database when unset). A name with a '/' is used as given. Empty when there is no such place
// or no name.
std::string ProfilePath(const char* fileName);

// Removes what writers killed while they replaced the settings file left beside it (temporary
// files of processes that are gone), as a program that writes the file does when it starts:
// otherwise they stay until its next write, which may never come.
void RemoveProfileLeftovers(const char* fileName);

// The INI rules on a file's content, without touching any file; the functions above and the
// fuzz targets use them.

// The value of the first `key` line under a `section` header whose names match, with its
// surrounding blanks (space, tab) trimmed and one pair of enclosing double quotes removed; the
// value ends at a NUL byte. A UTF-8 byte order mark before the first line is skipped.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key);

// The text the INI rules read from a file's first bytes: a UTF-16 file (by its byte order
// mark) decoded to UTF-8; when `cut` says that the file goes on after these bytes, only their
// whole lines. Nothing when UTF-16 does not decode.
std::optional<std::string> ProfileText(std::string_view bytes, bool cut);

// Whether a settings file's bytes are UTF-16, by the byte order mark, as Windows tells a Unicode
// settings file.
bool IsUtf16(std::string_view bytes);

// `content` with `key` in `section` set to `value`, following WritePrivateProfileString's rules.
// New lines end as the file's first line does (CR LF or LF). A value that the reading rules
// would change (surrounding blanks, enclosing quotes) is written in quotes, so that
// FindProfileValue gives back exactly `value`. Nothing when a name or value is refused.
std::optional<std::string> SetProfileValue(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view value);

}  // namespace platform
