// Standard output as almiko-cli writes it: through a buffer of its own that keeps why its first
// write failed, so that the failure line can say it however late the stream is flushed.
#pragma once

#include <array>
#include <streambuf>
#include <string_view>

namespace cli {

class Output final : public std::streambuf {
  public:
    // A terminal gets each piece as it is written; a file or pipe gets blocks.
    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() override;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    // Fails, with errno set to the first failed write's error, once a write has failed.
    int sync() override;

  private:
    void Reset();
    bool Write(std::string_view text);
    bool Drain();

    int fd_;
    bool toTerminal_;
    int error_ = 0;
    std::array<char, 65536> buffer_;
};

}  // namespace cli
