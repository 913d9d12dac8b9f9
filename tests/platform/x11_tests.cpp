// What the window manager sees of a main window: its class name and its icon.
// gtest must come before Xlib, which defines None.
// clang-format off
#include <gtest/gtest.h>
#include "fixture.h"
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
// clang-format on

namespace {

// The window's WM_CLASS as instance name and class.
std::pair<std::string, std::string> ClassOf(Window xid) {
    XClassHint hint{};
    if (XGetClassHint(fl_display, xid, &hint) == 0)
        return {};
    std::pair<std::string, std::string> names{hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// The first values of the window's _NET_WM_ICON: width, height, then ARGB pixels.
std::vector<unsigned long> IconOf(Window xid, long values) {
    const Atom iconAtom = XInternAtom(fl_display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, xid, iconAtom, 0, values, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr)
        return {};
    const auto* first = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> icon(first, first + count);
    XFree(data);
    return icon;
}

TEST(WindowClass, TheProgramsClassAndIconOneReachTheWindowManager) {
    fixture::TTestApp app;
    fixture::TTestWindow* window = fixture::ShowTestWindow(app);
    ASSERT_NE(window, nullptr);
    Fl_Window* frame = fixture::WindowOf(window);
    const Window xid = fl_xid(frame);
    ASSERT_NE(xid, 0u);

    // The program's name, not the window's own class, names it to docks and window managers.
    EXPECT_EQ(ClassOf(xid), std::make_pair(std::string("almiko"), std::string("Almiko")));

    const std::vector<unsigned long> icon = IconOf(xid, 2 + 32 * 32);
    ASSERT_GE(icon.size(), 2u + 32 * 32) << "no icon";
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    // Corner: transparent ground; inside the outline: opaque yellow (ARGB).
    EXPECT_EQ(icon[2] >> 24, 0u);
    EXPECT_EQ(icon[2 + 10 * 32 + 10] & 0xFFFFFFFFu, 0xFFFFFF00u);

    // The background is the inactive border colour, light grey.
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(frame->color(), r, g, b);
    EXPECT_EQ(r, 192);
    EXPECT_EQ(g, 192);
    EXPECT_EQ(b, 192);
}

// The help window belongs to the program as well: a dock groups it with the main window and
// shows the program's icon for it.
TEST(WindowClass, TheHelpWindowSharesTheProgramsClassAndIcon) {
    fixture::TTestApp app;
    fixture::TTestWindow* window = fixture::ShowTestWindow(app);
    ASSERT_NE(window, nullptr);
    Fl_Window* frame = fixture::WindowOf(window);
    char folder[] = "/tmp/almiko-x11-help-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string document = std::string(folder) + "/ALMIKO.HLP";
    std::ofstream(document) << "<html><body>Ohje</body></html>";
    ASSERT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));

    Fl_Window* help = nullptr;
    for (Fl_Window* shown = Fl::first_window(); shown != nullptr; shown = Fl::next_window(shown)) {
        if (shown != frame)
            help = shown;
    }
    ASSERT_NE(help, nullptr);
    XSync(fl_display, False);
    EXPECT_EQ(ClassOf(fl_xid(help)), std::make_pair(std::string("almiko"), std::string("Almiko")));
    const std::vector<unsigned long> icon = IconOf(fl_xid(help), 2);
    ASSERT_EQ(icon.size(), 2u) << "no icon";
    EXPECT_EQ(icon[0], 32u);

    WinHelp(window->HWindow, document.c_str(), HELP_QUIT, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
