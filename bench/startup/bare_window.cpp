// The yardstick for the desktop program's start: an empty FLTK window of the main window's size,
// double-buffered like it, with nothing in it. With ALMIKO_FIRST_FRAME_EXIT set it reports the
// moment its first frame has reached the X server and exits, exactly as the desktop program does
// under that variable, so that the two start-up times end at the same point.
// With --text the window shows one line of text, which is what it takes the toolkit to set up
// its fonts (fontconfig and Xft): the part of the start that any window with text pays.
//   startup_bare_window [--text] [WIDTH HEIGHT]
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The main window's client area: 622 × 458 outside, less its 4-pixel frame and 20-pixel caption.
constexpr int kDefaultWidth = 614;
constexpr int kDefaultHeight = 430;

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class BareWindow : public Fl_Double_Window {
  public:
    BareWindow(int w, int h, bool exitAfterFirstFrame)
        : Fl_Double_Window(w, h, "bare"), exitAfterFirstFrame_(exitAfterFirstFrame) {}

    void flush() override {
        Fl_Double_Window::flush();
        if (!exitAfterFirstFrame_)
            return;
        // Wait until the server has the frame, then leave at once: the figure is the start.
        XSync(fl_display, False);
        const std::string line = "first-frame " + std::to_string(MonotonicNanoseconds()) + "\n";
        if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
            // Nothing left to tell anyone; the missing line is itself the failure.
        }
        _exit(0);
    }

  private:
    bool exitAfterFirstFrame_;
};

int SizeArgument(const char* text, int fallback) {
    const int value = std::atoi(text);
    return value > 0 && value <= 10000 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool withText = argc > 1 && std::string(argv[1]) == "--text";
    if (withText)
        first = 2;
    int w = kDefaultWidth;
    int h = kDefaultHeight;
    if (argc - first == 2) {
        w = SizeArgument(argv[first], kDefaultWidth);
        h = SizeArgument(argv[first + 1], kDefaultHeight);
    }
    const char* exitFlag = std::getenv("ALMIKO_FIRST_FRAME_EXIT");
    BareWindow window(w, h, exitFlag != nullptr && *exitFlag != '\0');
    if (withText)
        new Fl_Box(16, 12, 328, 20, "Keskiviikko 07.12.1994");
    window.end();
    window.show();
    return Fl::run();
}
