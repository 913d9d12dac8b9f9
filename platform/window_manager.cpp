// The X11 side of the window manager's view of our windows (ICCCM and the EWMH).
#include "platform/internal/window_manager.h"

#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/widgets/frame_window.h"

namespace platform {

namespace {

// The atoms, interned together before the first window is mapped: interning one afterwards
// would reach the server between FLTK's map request and our description of the window.
struct Atoms {
    Atom windowType;
    Atom typeDialog;
    Atom typeNormal;
    Atom motifHints;
    Atom frameExtents;
    Atom activeWindow;
    Atom state;
    Atom stateHidden;
};

const Atoms& TheAtoms() {
    static const Atoms atoms = [] {
        const char* names[] = {
            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_NORMAL",
            "_MOTIF_WM_HINTS",     "_NET_FRAME_EXTENTS",         "_NET_ACTIVE_WINDOW",
            "_NET_WM_STATE",       "_NET_WM_STATE_HIDDEN"};
        Atom found[8] = {};
        XInternAtoms(fl_display, const_cast<char**>(names), 8, False, found);
        return Atoms{found[0], found[1], found[2], found[3],
                     found[4], found[5], found[6], found[7]};
    }();
    return atoms;
}

// _MOTIF_WM_HINTS: which functions and decorations the manager should offer.
constexpr long kMotifFunctions = 1;
constexpr long kMotifDecorations = 2;
constexpr long kMotifFunctionMove = 4;
constexpr long kMotifFunctionClose = 32;
constexpr long kMotifDecorBorder = 2;
constexpr long kMotifDecorTitle = 8;
constexpr long kMotifDecorMenu = 16;

// A 32-bit list property of a window (CARDINAL or ATOM), at most max items.
std::vector<long> ReadList(Window xid, Atom property, Atom type, long max) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(fl_display, xid, property, 0, max, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

// The manager sets _NET_FRAME_EXTENTS once it has framed a window (and again when the frame
// changes), and _NET_WM_STATE when it iconifies one; FLTK hands such events on to the handlers
// as unknown ones.
int WatchWindowManager(int event) {
    if (event != 0 || fl_xevent == nullptr || fl_xevent->type != PropertyNotify ||
        fl_xevent->xproperty.state != PropertyNewValue)
        return 0;
    const Atoms& atoms = TheAtoms();
    const Window xid = fl_xevent->xproperty.window;
    const Atom property = fl_xevent->xproperty.atom;
    if (property != atoms.frameExtents && property != atoms.state)
        return 0;
    auto* frame = dynamic_cast<FrameWindow*>(fl_find(xid));
    if (frame == nullptr)
        return 0;
    if (property == atoms.frameExtents) {
        const std::vector<long> values = ReadList(xid, property, XA_CARDINAL, 4);
        if (values.size() == 4)
            frame->FrameReported(
                FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                             static_cast<int>(values[2]), static_cast<int>(values[3])});
    } else {
        const std::vector<long> states = ReadList(xid, property, XA_ATOM, 32);
        if (std::find(states.begin(), states.end(), static_cast<long>(atoms.stateHidden)) !=
            states.end())
            frame->Iconified();
    }
    return 0;
}

void SetTextProperty(Window xid, const char* utf8, void (*set)(Display*, Window, XTextProperty*)) {
    char* list[] = {const_cast<char*>(utf8 != nullptr ? utf8 : "")};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &property) < Success)
        return;
    set(fl_display, xid, &property);
    XFree(property.value);
}

// What the manager should know of a window before it frames it.
void Describe(Fl_Window& window, Window xid, Fl_Window* owner, bool dialog, bool closable) {
    const Atoms& atoms = TheAtoms();
    const Atom type = dialog ? atoms.typeDialog : atoms.typeNormal;
    XChangeProperty(fl_display, xid, atoms.windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (dialog) {
        const Window ownerXid = owner != nullptr ? fl_xid(owner) : 0;
        if (ownerXid != 0)
            XSetTransientForHint(fl_display, xid, ownerXid);
        const long hints[5] = {
            kMotifFunctions | kMotifDecorations,
            kMotifFunctionMove | (closable ? kMotifFunctionClose : 0),
            kMotifDecorBorder | kMotifDecorTitle | (closable ? kMotifDecorMenu : 0), 0, 0};
        XChangeProperty(fl_display, xid, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
    }
    SetLegacyTitle(window);
}

}  // namespace

void PrepareWindowManager() {
    TheAtoms();
    static const bool watching = [] {
        Fl::add_handler(WatchWindowManager);
        return true;
    }();
    (void)watching;
}

// FLTK creates and maps the window in one step, so the description follows the map request.
// It goes out in the same batch of requests, with nothing in between that waits for the
// server, so the server has it before the manager, which answers the map request, can ask for
// the window's properties. (Holding the server would make sure of it, but could hang the
// desktop should anything in show() wait for another client, such as an input method.)
void ShowDescribed(Fl_Window& window, const std::function<void()>& show, Fl_Window* owner,
                   bool dialog, bool closable) {
    show();
    const Window xid = fl_xid(&window);
    if (xid != 0)
        Describe(window, xid, owner, dialog, closable);
    XFlush(fl_display);
}

void SetLegacyTitle(Fl_Window& window) {
    const Window xid = fl_xid(&window);
    if (xid == 0)
        return;
    SetTextProperty(xid, window.label(), XSetWMName);
    SetTextProperty(xid, window.iconlabel() != nullptr ? window.iconlabel() : window.label(),
                    XSetWMIconName);
}

// With a window manager, the EWMH request lets it raise and focus the window by its own rules;
// without one, the focus is simply set.
void ActivateWindow(Fl_Window& window) {
    const Window xid = fl_xid(&window);
    if (xid == 0 || !window.visible())
        return;
    if (Fl_X::ewmh_supported()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = TheAtoms().activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // a request from an application
        event.xclient.data.l[1] = static_cast<long>(fl_event_time);
        event.xclient.data.l[2] = 0;
        XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &event);
    } else {
        XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    }
    XFlush(fl_display);
}

bool HoldsInputFocus(Fl_Window& window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    return focus != 0 && focus == fl_xid(&window);
}

void RestoreWindow(Fl_Window& window) {
    if (const Window xid = fl_xid(&window))
        XMapWindow(fl_display, xid);
}

}  // namespace platform
