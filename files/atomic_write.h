// Writing a file so that it is either wholly old or wholly new, whatever stops the writer.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/descriptor.h"

namespace files {

// A new file written in the folder of its final place and put there whole. Where the file
// system allows, it has no name until then (O_TMPFILE), so that a writer killed while writing
// leaves nothing behind; elsewhere it is written under a temporary name ".NAME.tmp-PID", and
// such a name whose process is gone is removed by the next NewFile of the same path. A file
// not put in place is removed when the object goes.
class NewFile {
  public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Starts the new file for path, with mode less the umask as for open(2).
    bool Create(const std::string& path, mode_t mode = 0666);
    int fd() const { return fd_.get(); }
    bool Write(std::string_view data);

    // Syncs the file and renames it over whatever is at the path. beforeReplace, when given, is
    // asked at the last moment (the file complete and named): false from it leaves the path as
    // it was and returns false with errno EAGAIN.
    bool Replace(const std::function<bool()>& beforeReplace = {});
    // Syncs the file and puts it at the path only when nothing is there (errno EEXIST else).
    bool Publish();

  private:
    bool GiveName();

    std::string path_;
    std::string temporary_;  // the temporary name while it has one
    Descriptor fd_;
};

// Replaces path with content in one step (NewFile): an existing file keeps its permission bits
// (and its owner, where the writer may keep it); a new file gets 0666 less the umask.
// beforeReplace is NewFile::Replace's.
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         const std::function<bool()>& beforeReplace = {});

// Removes what NewFiles of path left under their temporary names when they were killed: only
// that pattern, only regular files of this user, only when the process named is gone. NewFile
// does it itself; a writer that does not always make one calls it too.
void RemoveLeftoversOf(const std::string& path);

// Writes all of data at the descriptor's offset, as many writes as it takes.
bool WriteAll(int fd, std::string_view data);

// Makes a rename or a new name in the folder of path durable. Failing loses nothing written.
void SyncFolderOf(const std::string& path);

}  // namespace files
