// What the window manager sees of a main window: its class name and its icon.
// gtest must come before Xlib, which defines None.
// clang-format off
#include <gtest/gtest.h>
#include "fixture.h"
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

TEST(WindowClass, TheProgramsClassAndIconOneReachTheWindowManager) {
    fixture::TTestApp app;
    fixture::TTestWindow* window = fixture::ShowTestWindow(app);
    ASSERT_NE(window, nullptr);
    Fl_Window* frame = fixture::WindowOf(window);
    const Window xid = fl_xid(frame);
    ASSERT_NE(xid, 0u);

    XClassHint hint{};
    ASSERT_NE(XGetClassHint(fl_display, xid, &hint), 0);
    // The program's name, not the window's own class, names it to docks and window managers.
    EXPECT_STREQ(hint.res_name, "almiko");
    EXPECT_STREQ(hint.res_class, "Almiko");
    XFree(hint.res_name);
    XFree(hint.res_class);

    const Atom iconAtom = XInternAtom(fl_display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(fl_display, xid, iconAtom, 0, 2 + 32 * 32, False, XA_CARDINAL,
                                 &type, &format, &count, &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr) << "no icon";
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    ASSERT_GE(count, 2u + 32 * 32);
    EXPECT_EQ(values[0], 32u);
    EXPECT_EQ(values[1], 32u);
    // Corner: transparent ground; inside the outline: opaque yellow (ARGB).
    EXPECT_EQ(values[2] >> 24, 0u);
    EXPECT_EQ(values[2 + 10 * 32 + 10] & 0xFFFFFFFFu, 0xFFFFFF00u);
    XFree(data);

    // The background is the inactive border colour, light grey.
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(frame->color(), r, g, b);
    EXPECT_EQ(r, 192);
    EXPECT_EQ(g, 192);
    EXPECT_EQ(b, 192);
}

}  // namespace
