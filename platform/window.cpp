// TResponseTable, TWindowsObject and TWindow: message dispatch, the close protocol and the
// creation of a main window with its menu and controls.
#include <FL/Fl_PNG_Image.H>

#include <algorithm>

#include "charset/charset.h"
#include "platform/framework.h"
#include "platform/internal/display.h"
#include "platform/internal/scale.h"
#include "platform/internal/timers.h"
#include "platform/services.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/widget_host.h"

using platform::FrameOf;
using platform::FrameWindow;

// ---- TResponseTable

TResponseTable::TResponseTable(const TResponseTable* base, std::vector<Row> rows)
    : base_(base), rows_(std::move(rows)) {}

// Searches the object's own table before its bases, so a row in a derived table hides the base's
// row for the same message. Bases are held by pointer and must outlive the tables built on them.
const TResponseTable::Row* TResponseTable::Find(unsigned message) const {
    for (const TResponseTable* table = this; table != nullptr; table = table->base_)
        for (const Row& row : table->rows_)
            if (row.Message == message)
                return &row;
    return nullptr;
}

namespace {

// The end of the chain: its base is null, and it gives windows their answer to WM_CLOSE.
class RootResponseTable : public TResponseTable {
  public:
    RootResponseTable()
        : TResponseTable(nullptr, {{WM_FIRST + WM_CLOSE, &TWindowsObject::WMClose}}) {}
};

}  // namespace

// ---- TWindowsObject

TWindowsObject::TWindowsObject(TWindowsObject* parent) : Parent(parent) {}

// The order matters. Destroy stops the timers and hides the frame while the host still exists. The
// children are moved out of children_ and lose their Parent, so that their destructors do not call
// RemoveChild on this object. The host goes last, after the children.
TWindowsObject::~TWindowsObject() {
    Destroy();
    std::vector<TWindowsObject*> children;
    children.swap(children_);
    for (TWindowsObject* child : children) {
        child->Parent = nullptr;
        delete child;
    }
    if (Parent != nullptr)
        Parent->RemoveChild(this);
    host_.reset();
}

void TWindowsObject::RemoveChild(TWindowsObject* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

TApplication* TWindowsObject::GetApplication() const {
    return GetApplicationObject();
}

const TResponseTable& TWindowsObject::Responses() const {
    static const RootResponseTable table;
    return table;
}

// Returns false, with msg untouched, when neither the table nor its bases have a row for the
// message.
bool TWindowsObject::DispatchAMessage(unsigned message, TMessage& msg) {
    const TResponseTable::Row* row = Responses().Find(message);
    if (row == nullptr)
        return false;
    (this->*row->Call)(msg);
    return true;
}

void TWindowsObject::SetupWindow() {}

bool TWindowsObject::CanClose() {
    return true;
}

// WM_CLOSE and CM_EXIT both end here. The main window asks the application whether it may close,
// another window asks itself; a refusal leaves everything as it was.
void TWindowsObject::CloseWindow() {
    TApplication* app = GetApplication();
    const bool mayClose =
        (app != nullptr && app->MainWindow == this) ? app->CanClose() : CanClose();
    if (mayClose)
        ShutDownWindow();
}

void TWindowsObject::ShutDownWindow() {
    Destroy();
}

void TWindowsObject::WMClose(TMessage&) {
    CloseWindow();
}

// Looks at direct children only; when two share an id, the one earlier in the list is found.
TWindowsObject* TWindowsObject::ChildWithId(int id) const {
    for (TWindowsObject* child : children_)
        if (child->GetId() == id)
            return child;
    return nullptr;
}

// Before there is a frame only Title changes; TWindow::Create passes Title in again once the frame
// exists.
void TWindowsObject::SetCaption(const char* text) {
    std::string caption = text != nullptr ? text : "";  // text may be Title's own
    Title = std::move(caption);
    if (FrameWindow* frame = FrameOf(this))
        frame->SetTitle(charset::Utf8From1252(Title));
}

bool TWindowsObject::Create() {
    HWindow = this;
    return true;
}

// A host set earlier is destroyed here, along with its widget if it owns that.
void TWindowsObject::SetHost(std::unique_ptr<platform::WidgetHost> host) {
    host_ = std::move(host);
}

// Hides the window but deletes neither the object nor its widget; that is left to the destructor,
// which calls this again. HWindow marks a created window, so the second call does not hide the
// frame once more.
void TWindowsObject::Destroy() {
    platform::KillAllTimers(this);
    for (TWindowsObject* child : children_) child->HWindow = nullptr;
    if (HWindow != nullptr) {
        HWindow = nullptr;
        if (FrameWindow* frame = FrameOf(this))
            frame->hide();
    }
}

// ---- TWindow

TWindow::TWindow(TWindowsObject* parent, const char* title) : TWindowsObject(parent) {
    Title = title != nullptr ? title : "";
}

// The id is stored in either case and looked up in Create; the result only tells whether it names
// a menu at all.
bool TWindow::AssignMenu(TResourceId menuName) {
    Attr.Menu = menuName;
    return menuName.Name() != nullptr || menuName.Number() != 0;
}

const char* TWindow::GetClassName() {
    return "TWindow";
}

void TWindow::GetWindowClass(WNDCLASS& windowClass) {
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // As in Windows, a system colour is stored as its number plus 1; Create takes the 1 off again.
    windowClass.hbrBackground = COLOR_WINDOW + 1;
}

const TResponseTable& TWindow::Responses() const {
    // The qualified call fetches the root table as base, so WM_CLOSE is still found from here. A
    // static local is built on the first call and then shared.
    static const TResponseTableOf<TWindow> table(TWindowsObject::Responses(),
                                                 {
                                                     {CM_FIRST + CM_EXIT, &TWindow::CMExit},
                                                 });
    return table;
}

void TWindow::CMExit(TMessage&) {
    CloseWindow();
}

namespace {

// Hands every picture of the icon to the window manager, which shows the size that suits it.
void SetIconPictures(platform::FrameWindow& frame, const TIconResource& icon) {
    frame.icon_images.clear();
    for (const TIconPicture& picture : icon.Pictures) {
        auto image = std::make_unique<Fl_PNG_Image>(nullptr, picture.Png.data(),
                                                    static_cast<int>(picture.Png.size()));
        // A picture that does not decode, or whose real size differs from the stated one, is left
        // out.
        if (image->fail() == 0 && image->w() == picture.Size && image->h() == picture.Size)
            frame.icon_images.push_back(std::move(image));
    }
    std::vector<const Fl_RGB_Image*> images;
    for (const auto& image : frame.icon_images) images.push_back(image.get());
    // Without a usable picture the frame's icon and the default icon stay as they are.
    if (images.empty())
        return;
    frame.icons(images.data(), static_cast<int>(images.size()));
    // The program's other windows (its dialogs, the help) carry the same icon.
    Fl_Window::default_icons(images.data(), static_cast<int>(images.size()));
}

}  // namespace

// The outer size of Attr includes a frame and a caption that FLTK leaves to the window
// manager; the FLTK window is the client area, which holds the menu bar at its top. Every pixel
// is scaled; the frame is placed by the one the manager draws once it reports it.
bool TWindow::Create() {
    platform::OpenDisplay();
    // A single CW_USEDEFAULT is enough to fall back to 400 x 300. Otherwise 640 x 480 gives a
    // client area of 640 - 8 = 632 by 480 - 8 - 20 = 452, and never less than 1 before scaling.
    const bool sized = Attr.W != CW_USEDEFAULT && Attr.H != CW_USEDEFAULT;
    const int w = sized ? std::max(1, Attr.W - 2 * platform::kFrameWidth) : 400;
    const int h =
        sized ? std::max(1, Attr.H - 2 * platform::kFrameWidth - platform::kCaptionHeight) : 300;
    auto* frame = new FrameWindow(this, platform::Scaled(w), platform::Scaled(h), false);
    // The host owns the frame from here on. It must be set before SetCaption, which reaches the
    // frame through it.
    SetHost(std::make_unique<platform::WidgetHost>(frame, true));
    if (Attr.X != CW_USEDEFAULT && Attr.Y != CW_USEDEFAULT)
        frame->PlaceFrameAt(platform::Scaled(Attr.X), platform::Scaled(Attr.Y));
    SetCaption(Title.c_str());

    WNDCLASS windowClass;
    GetWindowClass(windowClass);
    frame->windowClass = GetClassName() != nullptr ? GetClassName() : "";
    frame->color(platform::SystemColor(windowClass.hbrBackground - 1));
    if (windowClass.hIcon != nullptr)
        SetIconPictures(*frame, *windowClass.hIcon);
    // Only a minimum is given, which FLTK takes as no upper limit.
    if (Attr.Style & WS_THICKFRAME)
        frame->size_range(100, 80);

    TApplication* app = GetApplication();
    const TMenuTemplate* menu = nullptr;
    if (app != nullptr && app->hInstance != nullptr &&
        (Attr.Menu.Name() != nullptr || Attr.Menu.Number() != 0))
        menu = app->hInstance->FindMenu(Attr.Menu);
    // When no menu is found there is no bar and clientTop stays 0.
    if (menu != nullptr) {
        const int barHeight = platform::Scaled(platform::kMenuBarHeight);
        frame->menuBar = new platform::MenuBar(0, 0, frame->w(), barHeight, *menu);
        // The frame, as an FLTK group, now owns the bar and deletes it with its other widgets.
        frame->add(frame->menuBar);
        frame->clientTop = barHeight;
    }

    // The window counts as created before its children are, and clientTop is already set for
    // placing them. SetupWindow comes last so that an override finds the children created.
    HWindow = this;
    for (TWindowsObject* child : Children()) child->Create();
    SetupWindow();
    return true;
}
