#include "system/data_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#ifndef ALMIKO_DATA_DIR
#define ALMIKO_DATA_DIR ""
#endif

namespace platform {
namespace {

std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> InstalledDataFolders() {
    std::vector<std::string> folders;
    const std::string program = ProgramFolder();
    for (const char* up : {"/../share/almiko", "/../../share/almiko"})
        if (!program.empty() && IsFolder(program + up))
            folders.push_back(program + up);
    if (IsFolder(ALMIKO_DATA_DIR))
        folders.push_back(ALMIKO_DATA_DIR);
    return folders;
}

std::string SampleFolder() {
    for (const std::string& data : InstalledDataFolders())
        if (IsFolder(data + "/examples"))
            return data + "/examples";
    return {};
}

}  // namespace platform
