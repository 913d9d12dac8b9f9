// The folder watch on inotify, its descriptor served by the toolkit's event loop and its bursts
// settled by a toolkit timeout.
#include "platform/folder_watch.h"

#include <FL/Fl.H>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/test_seams.h"

namespace platform {
namespace {

// What happens to a day file: written in place, created, deleted, renamed into or out of its
// name, its permissions changed.
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// What happens to the folder under its name in its parent: replaced, removed, renamed away.
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

int reportsForTesting = 0;

}  // namespace

struct FolderWatch::State {
    std::string folder;
    std::string parent;      // empty when the folder's name is not watched in its parent
    std::string folderName;  // the folder's name in its parent
    std::vector<std::string> names;
    std::function<void()> changed;
    int fd = -1;
    int folderWatch = -1;
    int parentWatch = -1;
    bool pending = false;
    std::chrono::steady_clock::time_point firstChange;

    void WatchFolder() {
        if (folderWatch >= 0)
            inotify_rm_watch(fd, folderWatch);
        folderWatch = inotify_add_watch(fd, folder.c_str(),
                                        kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }

    // Whether the event (with the name that follows it, empty for none) changes what the
    // folder's day files hold; replaced is set when the folder itself gave way to another.
    bool Matters(const inotify_event& event, std::string_view name, bool& replaced) const {
        if ((event.mask & IN_Q_OVERFLOW) != 0)
            return true;  // events were lost: any of them may have been ours
        if (event.wd == parentWatch) {
            replaced = replaced || name == folderName;
            return name == folderName;
        }
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
            replaced = true;
            return true;
        }
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Reads every event waiting; true when one of them is a change of ours.
    bool ReadEvents() {
        bool matters = false;
        bool replaced = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const std::size_t nameAt = at + sizeof(inotify_event);
                if (nameAt + event.len > size)
                    break;
                // The name is padded with NULs to its length.
                const std::string_view name(buffer + nameAt, strnlen(buffer + nameAt, event.len));
                matters = Matters(event, name, replaced) || matters;
                at = nameAt + event.len;
            }
        }
        // The folder's name now stands for another folder (or none): watch what it names now.
        if (replaced)
            WatchFolder();
        return matters;
    }

    static void Readable(int, void* data) {
        auto* state = static_cast<State*>(data);
        if (state->ReadEvents())
            state->Changed();
    }

    // A change starts a burst or prolongs it, up to its latest end.
    void Changed() {
        using namespace std::chrono;
        const steady_clock::time_point now = steady_clock::now();
        if (!pending) {
            pending = true;
            firstChange = now;
        } else {
            Fl::remove_timeout(Settled, this);
        }
        const double left = kFolderLatestMs / 1000.0 - duration<double>(now - firstChange).count();
        Fl::add_timeout(std::clamp(left, 0.0, kFolderQuietMs / 1000.0), Settled, this);
    }

    static void Settled(void* data) {
        auto* state = static_cast<State*>(data);
        state->pending = false;
        ++reportsForTesting;
        if (state->changed)
            state->changed();
    }
};

FolderWatch::FolderWatch(std::string folder, std::vector<std::string> names,
                         std::function<void()> changed)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.folder = folder.empty() ? "." : std::move(folder);
    state.names = std::move(names);
    state.changed = std::move(changed);
    state.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state.fd < 0)
        return;
    state.WatchFolder();
    if (state.folderWatch < 0) {
        close(state.fd);
        state.fd = -1;
        return;
    }
    // The folder's name is watched in its parent too, so that a folder put in place of the one
    // watched is followed.
    std::string path = state.folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::filesystem::path named(path);
    if (named.has_parent_path() && named.filename() != "." && named.filename() != "..") {
        state.parent = named.parent_path().string();
        state.folderName = named.filename().string();
        state.parentWatch = inotify_add_watch(state.fd, state.parent.c_str(), kNameEvents);
    }
    Fl::add_fd(state.fd, FL_READ, State::Readable, &state);
}

FolderWatch::~FolderWatch() {
    if (state_->fd < 0)
        return;
    Fl::remove_fd(state_->fd);
    Fl::remove_timeout(State::Settled, state_.get());
    close(state_->fd);
}

bool FolderWatch::Watching() const {
    return state_->fd >= 0;
}

int FolderChangesReportedForTesting() {
    return reportsForTesting;
}

}  // namespace platform
