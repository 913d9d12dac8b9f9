// Dialogs built from templates and run modally.
#include "platform/dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/internal/application.h"
#include "platform/internal/display.h"
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/radio_button.h"
#include "platform/static.h"
#include "platform/test_seams.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/widget_host.h"

using platform::FrameOf;
using platform::FrameWindow;

namespace {

// The dialogs whose modal loops are running, innermost last.
std::vector<TDialog*>& RunningDialogs() {
    static std::vector<TDialog*> running;
    return running;
}

// The control object for a template item: the one the dialog's class bound to that id, or a
// plain one of the item's class that the dialog owns like the others.
TWindowsObject* ControlFor(TDialog& dialog, const TDialogItemTemplate& item) {
    for (TWindowsObject* child : dialog.Children()) {
        auto* control = dynamic_cast<TControl*>(child);
        if (control != nullptr && control->IsFromResource() && control->GetId() == item.Id &&
            control->HWindow == nullptr)
            return control;
    }
    switch (item.Class) {
        case TControlClass::Button:
            if ((item.Style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                return new TRadioButton(&dialog, item.Id);
            return new TButton(&dialog, item.Id);
        case TControlClass::Static:
            return new TStatic(&dialog, item.Id, 0);
        case TControlClass::Edit:
            return new TEdit(&dialog, item.Id, 0);
    }
    return nullptr;
}

// The first control that Tab would reach; an input field there starts with its text selected.
void FocusFirstControl(FrameWindow& frame) {
    for (int i = 0; i < frame.children(); ++i) {
        Fl_Widget* widget = frame.child(i);
        if (!widget->visible() || !widget->active() || !widget->visible_focus())
            continue;
        if (widget->take_focus() == 0)
            continue;
        if (auto* field = dynamic_cast<Fl_Input*>(widget))
            field->position(field->size(), 0);
        return;
    }
}

}  // namespace

TDialog::TDialog(TWindowsObject* parent, TResourceId name) : TWindowsObject(parent), name_(name) {}

const TResponseTable& TDialog::Responses() const {
    static const TResponseTableOf<TDialog> table(TWindowsObject::Responses(),
                                                 {
                                                     {ID_FIRST + IDOK, &TDialog::Ok},
                                                     {ID_FIRST + IDCANCEL, &TDialog::Cancel},
                                                 });
    return table;
}

bool TDialog::Create() {
    TApplication* app = GetApplication();
    template_ =
        app != nullptr && app->hInstance != nullptr ? app->hInstance->FindDialog(name_) : nullptr;
    if (template_ == nullptr)
        return false;
    platform::OpenDisplay();
    const TDialogUnits units = GetDialogUnits(template_->FontName, template_->FontSize);
    auto* frame = new FrameWindow(std::max(1, platform::Scaled(units.X(template_->CX))),
                                  std::max(1, platform::Scaled(units.Y(template_->CY))), true);
    frame->fontSize = platform::ScaledDialogFontSize(template_->FontSize);
    // A box without a system menu (the input box) has no close function either.
    frame->closable = (template_->Style & WS_SYSMENU) != 0;
    SetHost(std::make_unique<platform::WidgetHost>(frame, true));
    SetCaption(Title.empty() && template_->Caption != nullptr ? template_->Caption : Title.c_str());

    // A dialog's position is relative to its owner's client area, kept on the screen.
    int originX = 0;
    int originY = 0;
    if (FrameWindow* owner = FrameOf(Parent)) {
        originX = owner->x();
        originY = owner->y() + owner->clientTop;
        frame->ownerWindow = owner;
    }
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh, originX, originY);
    const int x = std::clamp(originX + platform::Scaled(units.X(template_->X)), sx,
                             std::max(sx, sx + sw - frame->w()));
    const int y = std::clamp(originY + platform::Scaled(units.Y(template_->Y)), sy,
                             std::max(sy, sy + sh - frame->h()));
    frame->position(x, y);

    HWindow = this;
    // Template order is the controls' stacking and tab order.
    std::vector<TWindowsObject*> created;
    for (const TDialogItemTemplate& item : template_->Items) {
        TWindowsObject* object = ControlFor(*this, item);
        auto* control = dynamic_cast<TControl*>(object);
        if (control == nullptr)
            continue;
        control->Attr.X = units.X(item.X);
        control->Attr.Y = units.Y(item.Y);
        control->Attr.W = std::max(1, units.X(item.CX));
        control->Attr.H = std::max(1, units.Y(item.CY));
        control->Attr.Style = item.Style | WS_CHILD | WS_VISIBLE;
        control->Title = item.Text != nullptr ? item.Text : "";
        control->Create();
        created.push_back(control);
    }
    // Controls the class made itself, not from the template, come after.
    for (TWindowsObject* child : Children()) {
        auto* control = dynamic_cast<TControl*>(child);
        if (control != nullptr && !control->IsFromResource() &&
            std::find(created.begin(), created.end(), child) == created.end())
            control->Create();
    }
    SetupWindow();
    return true;
}

void TDialog::SetupWindow() {
    if (!Title.empty())
        SetCaption(Title.c_str());
}

int TDialog::Execute() {
    result_ = IDCANCEL;
    if (!Create())
        return -1;
    // SetupWindow may already have closed the dialog.
    FrameWindow* frame = FrameOf(this);
    Fl_Window* owner = frame != nullptr ? frame->ownerWindow : nullptr;
    Fl_Widget* ownerFocus = Fl::focus();
    if (frame != nullptr && HWindow != nullptr && !platform::QuitPosted()) {
        frame->set_modal();
        frame->show();
        FocusFirstControl(*frame);
        running_ = true;
        RunningDialogs().push_back(this);
        // The caller waits here; timers and the other windows' drawing go on.
        while (frame->shown() && HWindow != nullptr && !platform::QuitPosted()) Fl::wait();
        RunningDialogs().pop_back();
        running_ = false;
    }
    Destroy();
    if (owner != nullptr)
        platform::GiveFocusBack(*owner, ownerFocus);
    return result_;
}

void TDialog::CloseWindow(int result) {
    if (CanClose())
        ShutDownWindow(result);
}

void TDialog::ShutDownWindow(int result) {
    result_ = result;
    Destroy();
}

void TDialog::Ok(TMessage&) {
    CloseWindow(IDOK);
}

void TDialog::Cancel(TMessage&) {
    ShutDownWindow(IDCANCEL);
}

TWindowsObject* platform::ActiveModalDialog() {
    return RunningDialogs().empty() ? nullptr : RunningDialogs().back();
}
