#include "system/desktop_editor.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "files/folders.h"
#include "system/started_programs.h"

namespace platform {
namespace {

// GLib objects and strings, released when they go out of scope.
struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectRelease>;

struct StringRelease {
    void operator()(gchar* text) const { g_free(text); }
};
using GStringPtr = std::unique_ptr<gchar, StringRelease>;

struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

// In the editor's process, before it runs: a session of its own, so that closing our terminal
// does not end it.
void OwnSession(gpointer) {
    setsid();
}

void Watch(GDesktopAppInfo* app, GPid pid, gpointer) {
    const char* command = g_app_info_get_commandline(G_APP_INFO(app));
    WatchStartedProgram(pid, command != nullptr ? command : "");
}

// Starts app on the file (none when empty). Children are not reaped by GLib, so that the watch
// sees how they end.
bool Launch(GAppInfo* app, const std::string& file) {
    GList* uris = nullptr;
    GStringPtr uri;
    if (!file.empty()) {
        GObjectPtr<GFile> location(g_file_new_for_path(file.c_str()));
        uri.reset(g_file_get_uri(location.get()));
        uris = g_list_append(uris, uri.get());
    }
    GError* error = nullptr;
    bool launched = false;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        constexpr auto kFlags = static_cast<GSpawnFlags>(
            G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL);
        launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), uris, nullptr,
                                                             kFlags, OwnSession, nullptr, Watch,
                                                             nullptr, &error) != FALSE;
    } else {
        launched = g_app_info_launch_uris(app, uris, nullptr, &error) != FALSE;
    }
    g_list_free(uris);
    std::unique_ptr<GError, ErrorRelease> release(error);
    return launched;
}

// An application made from a command line, the file's path added as its last argument. The line
// is split by the desktop's rules for Exec lines (quotes as in a shell, no shell run), and a '%'
// of its own stays a '%'.
GObjectPtr<GAppInfo> FromCommandLine(std::string_view commandLine, bool inTerminal) {
    std::string escaped;
    for (const char c : commandLine) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    const auto flags = inTerminal ? G_APP_INFO_CREATE_NEEDS_TERMINAL : G_APP_INFO_CREATE_NONE;
    GError* error = nullptr;
    GObjectPtr<GAppInfo> app(
        g_app_info_create_from_commandline(escaped.c_str(), nullptr, flags, &error));
    std::unique_ptr<GError, ErrorRelease> release(error);
    return app;
}

bool LaunchCommandLine(std::string_view commandLine, bool inTerminal, const std::string& file) {
    GObjectPtr<GAppInfo> app = FromCommandLine(commandLine, inTerminal);
    return app != nullptr && Launch(app.get(), file);
}

bool OnPath(const char* program) {
    GStringPtr found(g_find_program_in_path(program));
    return found != nullptr;
}

std::string AbsolutePath(const std::string& file) {
    if (file.empty() || file.front() == '/')
        return file;
    GStringPtr folder(g_get_current_dir());
    return std::string(folder.get()) + "/" + file;
}

// Text editors common on Linux desktops, the graphical ones first; the others need a terminal.
constexpr const char* kWindowEditors[] = {
    "gnome-text-editor", "gedit",   "kate",  "kwrite", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany",
};
constexpr const char* kTerminalEditors[] = {"nano", "vim", "vi"};

}  // namespace

bool StartDesktopEditor(const std::string& file) {
    const std::string path = AbsolutePath(file);

    // The type is named rather than guessed from the file: a day file can look like CSV or
    // binary data to the desktop, and the one that does not exist yet has no type at all.
    GObjectPtr<GAppInfo> textEditor(g_app_info_get_default_for_type("text/plain", FALSE));
    if (textEditor != nullptr && Launch(textEditor.get(), path))
        return true;

    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const std::string editor = files::Environment(variable).value_or("");
        if (!editor.empty() && LaunchCommandLine(editor, true, path))
            return true;
    }

    for (const char* editor : kWindowEditors)
        if (OnPath(editor) && LaunchCommandLine(editor, false, path))
            return true;
    for (const char* editor : kTerminalEditors)
        if (OnPath(editor) && LaunchCommandLine(editor, true, path))
            return true;
    return false;
}

}  // namespace platform
