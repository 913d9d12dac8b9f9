#include "cli/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "files/atomic_write.h"

namespace cli {

// A terminal gets every piece as it is written, so that it shows what the command has said so
// far, in its order among the messages on standard error: the buffer then holds nothing.
Output::Output(int fd) : fd_(fd), toTerminal_(isatty(fd) == 1) {
    Reset();
}

Output::~Output() {
    Drain();
}

void Output::Reset() {
    setp(buffer_.data(), buffer_.data() + (toTerminal_ ? 0 : buffer_.size()));
}

bool Output::Write(std::string_view text) {
    if (error_ != 0)
        return false;
    errno = 0;
    if (!files::WriteAll(fd_, text)) {
        // A write that took nothing without an error is a full device all the same.
        error_ = errno != 0 ? errno : ENOSPC;
        return false;
    }
    return true;
}

bool Output::Drain() {
    const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    Reset();
    return held.empty() ? error_ == 0 : Write(held);
}

Output::int_type Output::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    if (toTerminal_)
        return Write(std::string_view(&one, 1)) ? c : traits_type::eof();
    *pptr() = one;
    pbump(1);
    return c;
}

std::streamsize Output::xsputn(const char* text, std::streamsize size) {
    const std::string_view whole(text, static_cast<std::size_t>(size));
    if (toTerminal_)
        return Write(whole) ? size : 0;
    // What fits the buffer waits there; a piece larger than the buffer goes out at once.
    if (whole.size() > static_cast<std::size_t>(epptr() - pptr())) {
        if (!Drain())
            return 0;
        if (whole.size() >= buffer_.size())
            return Write(whole) ? size : 0;
    }
    std::copy(whole.begin(), whole.end(), pptr());
    pbump(static_cast<int>(size));
    return size;
}

int Output::sync() {
    if (!Drain()) {
        errno = error_;
        return -1;
    }
    return 0;
}

}  // namespace cli
