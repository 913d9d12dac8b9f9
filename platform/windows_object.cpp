// Message dispatch, the close protocol and the toolkit side of every framework object.
#include "platform/windows_object.h"

#include <algorithm>

#include "charset/charset.h"
#include "platform/application.h"
#include "platform/internal/timers.h"
#include "platform/internal/widget_of.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/widget_host.h"
#include "platform/window.h"

using platform::FrameOf;
using platform::FrameWindow;

namespace {

// The table for classes that do not override Responses. Its one row binds WM_FIRST + WM_CLOSE
// (0x0010) to WMClose, and it has no parent table.
class RootResponseTable : public TResponseTable {
  public:
    RootResponseTable()
        : TResponseTable(nullptr, {{WM_FIRST + WM_CLOSE, &TWindowsObject::WMClose}}) {}
};

}  // namespace

TWindowsObject::TWindowsObject(TWindowsObject* parent) : Parent(parent) {}

// Destroy comes first because it still needs children_ and, through FrameOf, host_. The children
// are swapped into a local list and lose their Parent before they are deleted, so that a child's
// destructor does not call RemoveChild here while the loop runs. This object then leaves its own
// parent's list, which would otherwise keep a dangling pointer.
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

// The lookup goes by the message argument, not by msg.Message, so a caller must set both if the
// handler reads the latter. True means only that a handler was bound and ran; its answer, if it
// has one, is in msg.Result.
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

// For the main window the application is asked instead of this object. With no application, the
// window's own CanClose decides.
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

// Searches direct children only, and the first in creation order wins. GetId answers 0 unless
// overridden, so id 0 finds the first child without a number of its own.
TWindowsObject* TWindowsObject::ChildWithId(int id) const {
    for (TWindowsObject* child : children_)
        if (child->GetId() == id)
            return child;
    return nullptr;
}

void TWindowsObject::SetCaption(const char* text) {
    std::string caption = text != nullptr ? text : "";  // text may be Title's own
    Title = std::move(caption);
    if (FrameWindow* frame = FrameOf(this))
        frame->SetTitle(charset::Utf8From1252(Title));
}

// The base makes no toolkit window: it only marks the object as existing by pointing the handle at
// itself.
bool TWindowsObject::Create() {
    HWindow = this;
    return true;
}

void TWindowsObject::SetHost(std::unique_ptr<platform::WidgetHost> host) {
    host_ = std::move(host);
    // What the toolkit window reports (the close request, a right click, its controls'
    // notifications) goes to this object's message table.
    if (FrameWindow* frame = FrameOf(this)) {
        // The lambda holds a bare this, so the frame must not deliver after this object is gone. A
        // message with no handler is dropped, as the result of DispatchAMessage is ignored.
        frame->deliver = [this](TMessage& msg) {
            msg.Receiver = this;
            DispatchAMessage(msg.Message, msg);
        };
    }
}

// Runs both on closing and again from the destructor; the HWindow test keeps the second call from
// hiding the frame twice. The handle is cleared before hide(), so code that hide() sets off
// already sees the window as gone. The host stays until the destructor or a new SetHost.
void TWindowsObject::Destroy() {
    platform::KillAllTimers(this);
    for (TWindowsObject* child : children_) child->HWindow = nullptr;
    if (HWindow != nullptr) {
        HWindow = nullptr;
        if (FrameWindow* frame = FrameOf(this))
            frame->hide();
    }
}

namespace platform {

// Null also when the widget is not a FrameWindow, so callers can use the result as a test for
// having a frame.
FrameWindow* FrameOf(const TWindowsObject* object) {
    if (object == nullptr || object->Host() == nullptr)
        return nullptr;
    return dynamic_cast<FrameWindow*>(object->Host()->widget);
}

Fl_Widget* WidgetOf(const TWindowsObject* object) {
    if (object == nullptr || object->Host() == nullptr)
        return nullptr;
    return object->Host()->widget;
}

}  // namespace platform
