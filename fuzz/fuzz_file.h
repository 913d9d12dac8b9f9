// A private directory for the day files a fuzz target writes, made once per process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Removed again when the fuzzer ends normally; after a crash it stays, with the input's files.
inline const std::string& WorkDirectory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/almiko-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        return std::string(pattern);
    }();
    static const bool cleanup =
        std::atexit([] { std::filesystem::remove_all(WorkDirectory()); }) == 0;
    (void)cleanup;
    return dir;
}

inline void WriteFile(const std::string& path, std::string_view content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (!content.empty() &&
        std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
        std::abort();
    }
    std::fclose(file);
}

}  // namespace fuzz
