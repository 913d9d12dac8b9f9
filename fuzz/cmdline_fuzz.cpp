// Command lines of any bytes, split: no crash; without quotes the words are exactly the blank-
// separated pieces; and quoting the words again gives them back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "system/winexec.h"

namespace {

std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        line += " \"";
        for (char c : word) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line;
}

std::vector<std::string> BlankSeparated(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = platform::SplitCommandLine(line);
    if (line.find('"') == std::string_view::npos && words != BlankSeparated(line))
        std::abort();
    if (platform::SplitCommandLine(Quoted(words)) != words)
        std::abort();
    return 0;
}
