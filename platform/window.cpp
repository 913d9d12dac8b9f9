// A main window: its menu, its icon and its controls, in the frame the window manager draws.
#include "platform/window.h"

#include <FL/Fl_PNG_Image.H>

#include <algorithm>

#include "platform/application.h"
#include "platform/internal/display.h"
#include "platform/internal/scale.h"
#include "platform/services.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/widget_host.h"

using platform::FrameWindow;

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
    const bool sized = Attr.W != CW_USEDEFAULT && Attr.H != CW_USEDEFAULT;
    const int w = sized ? std::max(1, Attr.W - 2 * platform::kFrameWidth) : 400;
    const int h =
        sized ? std::max(1, Attr.H - 2 * platform::kFrameWidth - platform::kCaptionHeight) : 300;
    auto* frame = new FrameWindow(platform::Scaled(w), platform::Scaled(h), false);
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
    // The controls stay where they are when the window changes size: the window's own WM_SIZE
    // handler moves them. A sizing frame makes the window larger, never smaller than made.
    frame->resizable(nullptr);
    if (Attr.Style & WS_THICKFRAME)
        frame->size_range(frame->w(), frame->h());

    TApplication* app = GetApplication();
    const TMenuTemplate* menu = nullptr;
    if (app != nullptr && app->hInstance != nullptr &&
        (Attr.Menu.Name() != nullptr || Attr.Menu.Number() != 0))
        menu = app->hInstance->FindMenu(Attr.Menu);
    if (menu != nullptr) {
        const int barHeight = platform::Scaled(platform::kMenuBarHeight);
        frame->menuBar = new platform::MenuBar(0, 0, frame->w(), barHeight, *menu);
        frame->add(frame->menuBar);
        frame->clientTop = barHeight;
    }

    HWindow = this;
    for (TWindowsObject* child : Children()) child->Create();
    SetupWindow();
    return true;
}
