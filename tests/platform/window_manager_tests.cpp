// What the window manager learns about the windows (types, owners, functions, the legacy
// title), the frame it reports, and where the keyboard focus goes when a dialog or message box
// closes. There is no window manager under the test's Xvfb: the test reads the properties a
// manager would read, and plays the manager's part where one is needed.
// gtest must come before Xlib, which defines None.
// clang-format off
#include <gtest/gtest.h>
#include "fixture.h"
#include "platform/testing.h"
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <string>
#include <vector>

namespace {

Atom AtomNamed(const char* name) {
    return XInternAtom(fl_display, name, False);
}

// A 32-bit list property, or nothing.
std::vector<long> ListProperty(Window xid, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(fl_display, xid, AtomNamed(name), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

// What a window manager reads of a window.
struct Described {
    std::vector<long> type;
    Window transientFor = 0;
    std::vector<long> motif;
    std::string nameEncoding;
    std::string nameBytes;  // WM_NAME as stored
    std::string nameText;   // WM_NAME decoded to UTF-8
};

Described Describe(Fl_Window* window) {
    Described seen;
    const Window xid = fl_xid(window);
    seen.type = ListProperty(xid, "_NET_WM_WINDOW_TYPE");
    XGetTransientForHint(fl_display, xid, &seen.transientFor);
    seen.motif = ListProperty(xid, "_MOTIF_WM_HINTS");
    XTextProperty name{};
    if (XGetWMName(fl_display, xid, &name) != 0 && name.value != nullptr) {
        char* encoding = XGetAtomName(fl_display, name.encoding);
        seen.nameEncoding = encoding != nullptr ? encoding : "";
        XFree(encoding);
        seen.nameBytes.assign(reinterpret_cast<const char*>(name.value), name.nitems);
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(fl_display, &name, &list, &count) == Success && count > 0)
            seen.nameText = list[0];
        if (list != nullptr)
            XFreeStringList(list);
        XFree(name.value);
    }
    return seen;
}

constexpr long kFunctionsGiven = 1;
constexpr long kFunctionAll = 1;
constexpr long kFunctionMinimize = 8;
constexpr long kFunctionMaximize = 16;
constexpr long kFunctionClose = 32;
constexpr long kFunctionMove = 4;
constexpr long kDecorTitle = 8;

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
        main = fixture::WindowOf(window);
    }
    // Runs a dialog and, from inside its loop, describes its window and closes it.
    Described RunDialog(TDialog* dialog) {
        Described seen;
        platform::RunLater(0.05, [&seen] {
            Fl_Window* open = fixture::ModalWindow();
            ASSERT_NE(open, nullptr);
            seen = Describe(open);
            Fl::handle(FL_CLOSE, open);
        });
        app.ExecDialog(dialog);
        return seen;
    }

    fixture::TTestApp app;
    fixture::TTestWindow* window = nullptr;
    Fl_Window* main = nullptr;
};

TEST_F(WindowManagerTest, DialogsAndBoxesAreDialogsOfTheirOwnerWithoutMinimiseOrMaximise) {
    const long dialogType = static_cast<long>(AtomNamed("_NET_WM_WINDOW_TYPE_DIALOG"));
    char buffer[25] = "";
    struct Case {
        const char* what;
        std::function<Described()> open;
        bool closable;
    };
    const Case cases[] = {
        {"the edit-files dialog", [&] { return RunDialog(new TDialog(window, "EDITOI_DIALOG")); },
         true},
        {"the input box",
         [&] { return RunDialog(new TInputDialog(window, "Etsint\xE4", "Sana:", buffer, 25)); },
         false},
        {"a message box",
         [&] {
             Described seen;
             platform::RunLater(0.05, [&seen] {
                 seen = Describe(fixture::ModalWindow());
                 Fl::handle(FL_CLOSE, fixture::ModalWindow());
             });
             MessageBox(window->HWindow, "Tarkista sy\xF6tt\xF6si!", "Virhe?", MB_OK);
             return seen;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Described seen = c.open();
        EXPECT_EQ(seen.type, std::vector<long>{dialogType});
        EXPECT_EQ(seen.transientFor, fl_xid(main));
        ASSERT_EQ(seen.motif.size(), 5u);
        EXPECT_TRUE(seen.motif[0] & kFunctionsGiven);
        EXPECT_FALSE(seen.motif[1] & (kFunctionAll | kFunctionMinimize | kFunctionMaximize));
        EXPECT_EQ((seen.motif[1] & kFunctionClose) != 0, c.closable);
        EXPECT_TRUE(seen.motif[1] & kFunctionMove);
        EXPECT_TRUE(seen.motif[2] & kDecorTitle);
    }
    const Described mainSeen = Describe(main);
    EXPECT_EQ(mainSeen.type,
              std::vector<long>{static_cast<long>(AtomNamed("_NET_WM_WINDOW_TYPE_NORMAL"))});
    EXPECT_EQ(mainSeen.transientFor, 0u);
}

// Managers that read only WM_NAME show Latin-1 STRING, else COMPOUND_TEXT; FLTK alone writes
// UTF-8 bytes there.
TEST_F(WindowManagerTest, TheLegacyTitleIsRightForNonAsciiCaptions) {
    struct Case {
        const char* caption1252;
        const char* encoding;
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"Almiko", "STRING", "Almiko", "Almiko"},
        {"N\xE4yt\xE4 p\xE4iv\xE4", "STRING", "N\xE4yt\xE4 p\xE4iv\xE4",
         "N\xC3\xA4yt\xC3\xA4 p\xC3\xA4iv\xC3\xA4"},
        {"Hinta 5 \x80", "COMPOUND_TEXT", nullptr, "Hinta 5 \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetWindowText(window->HWindow, c.caption1252);
        const Described seen = Describe(main);
        EXPECT_EQ(seen.nameEncoding, c.encoding);
        if (c.bytes != nullptr) {
            EXPECT_EQ(seen.nameBytes, c.bytes);
        }
        EXPECT_EQ(seen.nameText, c.text);
    }
    // A dialog's caption, set before its window exists.
    char buffer[25] = "";
    const Described box = RunDialog(
        new TInputDialog(window, "N\xE4yt\xE4 p\xE4iv\xE4", "P\xE4iv\xE4ys:", buffer, 25));
    EXPECT_EQ(box.nameBytes, "N\xE4yt\xE4 p\xE4iv\xE4");
}

// The window manager reports its frame on the mapped window; the outer edge of the frame then
// stands where the window was placed (Attr.X, Attr.Y of the test window: 40, 30).
TEST_F(WindowManagerTest, TheMainWindowsFrameLandsWhereItWasPlacedByTheFrameReported) {
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window->HWindow, &rect));
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<int>{40, 30, 40 + 622, 30 + 458}))
        << "before any report, the frame the layout was made for";
    EXPECT_EQ(main->x(), 40 + 4);
    EXPECT_EQ(main->y(), 30 + 24);

    auto report = [&](std::vector<long> extents) {
        XChangeProperty(fl_display, fl_xid(main), AtomNamed("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(extents.data()), 4);
        XFlush(fl_display);
    };
    report({1, 2, 20, 5});  // left, right, top, bottom
    ASSERT_TRUE(platform::WaitFor([&] { return main->x() == 41 && main->y() == 50; }))
        << "the client stands at " << main->x() << "," << main->y();
    ASSERT_TRUE(GetWindowRect(window->HWindow, &rect));
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<int>{40, 30, 41 + 614 + 2, 50 + 430 + 5}));

    // A later report (a new theme) changes the rectangle but does not move the window again.
    report({3, 3, 30, 3});
    ASSERT_TRUE(platform::WaitFor([&] {
        RECT now;
        GetWindowRect(window->HWindow, &now);
        return now.top == 50 - 30;
    }));
    EXPECT_EQ(main->x(), 41);
    EXPECT_EQ(main->y(), 50);
}

// The focus goes back to the widget that had it in the window that opened the dialog or box, also
// when a box opened by a dialog closes and the dialog closes after it.
TEST_F(WindowManagerTest, TheFocusGoesBackToTheOpenerWhenADialogOrBoxCloses) {
    Fl_Widget* quit = platform::WidgetOf(window->Quit);
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"a dialog", [&] { RunDialog(new TDialog(window, "DIALOG_1")); }},
        {"a message box",
         [&] {
             platform::RunLater(0.05, [] { Fl::handle(FL_CLOSE, fixture::ModalWindow()); });
             MessageBox(window->HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO);
         }},
        {"a box of a dialog, then the dialog",
         [&] {
             platform::RunLater(0.05, [&] {
                 TWindowsObject* dialog = platform::ActiveModalDialog();
                 ASSERT_NE(dialog, nullptr);
                 platform::RunLater(0.05, [] { Fl::handle(FL_CLOSE, fixture::ModalWindow()); });
                 MessageBox(dialog->HWindow, "Tapahtui jokin virhe!", "Virhe", MB_OK);
                 EXPECT_TRUE(platform::HasKeyboardFocus(dialog->HWindow))
                     << "the dialog has the focus again";
                 Fl::handle(FL_CLOSE, fixture::ModalWindow());
             });
             app.ExecDialog(new TDialog(window, "EDITOI_DIALOG"));
         }},
        {"a box of the main window over its dialog, then the dialog",
         [&] {
             platform::RunLater(0.05, [&] {
                 TWindowsObject* dialog = platform::ActiveModalDialog();
                 ASSERT_NE(dialog, nullptr);
                 platform::RunLater(0.05, [] { Fl::handle(FL_CLOSE, fixture::ModalWindow()); });
                 MessageBox(window->HWindow, "Ajastinvirhe", "Virhe", MB_OK);
                 EXPECT_TRUE(platform::HasKeyboardFocus(dialog->HWindow))
                     << "the dialog still open keeps the focus";
                 Fl::handle(FL_CLOSE, fixture::ModalWindow());
             });
             app.ExecDialog(new TDialog(window, "DIALOG_1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(quit->take_focus());
        c.open();
        EXPECT_TRUE(platform::HasKeyboardFocus(window->HWindow));
        EXPECT_EQ(Fl::focus(), quit);
    }
}

}  // namespace
