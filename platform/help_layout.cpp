#include "platform/help_layout.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/x.H>

namespace platform {
namespace {

struct Viewer {
    // The help window's own size (help.cpp).
    Viewer() : window(640, 520), view(new Fl_Help_View(0, 0, 640, 520)) {
        window.end();
        window.show();
    }
    Fl_Double_Window window;
    Fl_Help_View* view;
};

}  // namespace

void LayOutHelpPage(const std::string& page) {
    static Viewer* const viewer = [] {
        fl_open_display();
        return new Viewer;  // kept to the end of the process, as the toolkit's display is
    }();
    viewer->view->value(page.c_str());
    viewer->window.redraw();
    Fl::flush();
}

}  // namespace platform
