// A watch on some files of one folder, reported from the event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Watches the named files of a folder (inotify, read from the event loop; no polling): a file
// written in place, created, deleted, or renamed into or out of its name (as editors save), and
// the folder itself replaced by another of its name. Calls changed() from the event loop once a
// burst of such changes has settled (kFolderQuietMs after the last one, at the latest
// kFolderLatestMs after the first), so that an editor's save or a copy of several files is one
// report. A folder that cannot be watched (none of that name, or no folder) is simply not
// watched: Watching() is false and nothing is reported. Names are bytes, as the folder holds
// them.
class FolderWatch {
  public:
    static constexpr int kFolderQuietMs = 150;
    static constexpr int kFolderLatestMs = 750;

    FolderWatch(std::string folder, std::vector<std::string> names, std::function<void()> changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Watching() const;

    struct State;  // internal

  private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
