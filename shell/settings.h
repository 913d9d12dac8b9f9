// The program's one setting: the command that starts the text editor for the day files, kept in
// the settings file almiko.ini.
#pragma once

#include <string>

namespace settings {

inline constexpr const char* kFileName = "almiko.ini";
inline constexpr const char* kSection = "Editori";
inline constexpr const char* kKey = "Editori";
inline constexpr const char* kDefaultEditor = "notepad.exe";
// The longest setting that is used; a longer one is cut to this many characters.
inline constexpr int kMaxEditorChars = 79;

// The editor command line prefix: the setting (at most 79 characters) followed by one blank.
// A missing or empty setting gives notepad.exe, which is then written into the file.
std::string ReadEditorCommand();

}  // namespace settings
