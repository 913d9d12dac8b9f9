#include "shell/settings.h"

#include "system/profile.h"

namespace settings {

std::string ReadEditorCommand() {
    platform::RemoveProfileLeftovers(kFileName);
    char value[kMaxEditorChars + 1];
    GetPrivateProfileString(kSection, kKey, "", value, sizeof value, kFileName);
    std::string command = value;
    if (command.empty()) {
        command = kDefaultEditor;
        // A write that fails (a read-only configuration directory, a file too large or in
        // UTF-16, another program writing the file all the while) is ignored on purpose: the
        // default serves this run all the same, and the next start tries again.
        WritePrivateProfileString(kSection, kKey, kDefaultEditor, kFileName);
    }
    command += ' ';
    return command;
}

}  // namespace settings
