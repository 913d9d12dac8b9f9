// The controls: static texts, edit fields, push buttons and radio buttons.
#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "charset/charset.h"
#include "platform/framework.h"
#include "platform/internal/scale.h"
#include "platform/widgets/button.h"
#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/input_field.h"
#include "platform/widgets/label.h"
#include "platform/widgets/static_text.h"
#include "platform/widgets/text_area.h"
#include "platform/widgets/widget_host.h"

using platform::FrameOf;
using platform::FrameWindow;

namespace {

constexpr unsigned long kButtonTypeMask = 0x0F;

// Copies a 1252 text into a caller's buffer of size bytes; returns the characters copied.
int CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

// Puts a control's widget into its parent window at its client position, in the window's font,
// both scaled.
bool Place(TControl& control, Fl_Widget* widget, std::unique_ptr<platform::WidgetHost>& host) {
    FrameWindow* frame = FrameOf(control.Parent);
    widget->labelfont(platform::kWindowFont);
    widget->labelsize(frame != nullptr ? frame->fontSize : platform::WindowFontSize());
    if (frame == nullptr) {
        delete widget;
        return false;
    }
    const TWindowAttr& attr = control.Attr;
    widget->resize(platform::Scaled(attr.X), platform::Scaled(attr.Y) + frame->clientTop,
                   platform::ScaledSpan(attr.X, attr.W), platform::ScaledSpan(attr.Y, attr.H));
    frame->add(widget);
    host = std::make_unique<platform::WidgetHost>(widget, false);
    return true;
}

template <class Widget>
Widget* WidgetAs(const TWindowsObject* object) {
    return dynamic_cast<Widget*>(platform::WidgetOf(object));
}

}  // namespace

// ---- TControl

TControl::TControl(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h)
    : TWindow(parent, title) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    if (parent != nullptr)
        parent->AddChild(this);
}

TControl::TControl(TWindowsObject* parent, int resourceId)
    : TControl(parent, resourceId, "", 0, 0, 0, 0) {
    fromResource_ = true;
}

// ---- TStatic

TStatic::TStatic(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h,
                 int textLen)
    : TControl(parent, id, title, x, y, w, h), TextLen(textLen) {
    Attr.Style |= SS_LEFT;
}

TStatic::TStatic(TWindowsObject* parent, int resourceId, int textLen)
    : TControl(parent, resourceId), TextLen(textLen) {}

void TStatic::SetText(const char* text) {
    std::string copy = text != nullptr ? text : "";  // text may be Title's own
    Title = std::move(copy);
    if (auto* widget = WidgetAs<platform::StaticText>(this))
        widget->SetText(charset::Utf8From1252(Title));
}

int TStatic::GetText(char* buffer, int size) const {
    return CopyOut(Title, buffer, size);
}

bool TStatic::Create() {
    auto* widget = new platform::StaticText(0, 0, Attr.W, Attr.H);
    const unsigned long align = Attr.Style & 0x03;
    widget->textAlign = align == SS_CENTER  ? FL_ALIGN_CENTER
                        : align == SS_RIGHT ? FL_ALIGN_RIGHT
                                            : FL_ALIGN_LEFT;
    std::unique_ptr<platform::WidgetHost> host;
    if (!Place(*this, widget, host))
        return false;
    SetHost(std::move(host));
    widget->SetText(charset::Utf8From1252(Title));
    return TWindowsObject::Create();
}

// ---- TEdit

TEdit::TEdit(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h,
             int textLen, bool multiline)
    : TControl(parent, id, text, x, y, w, h), TextLen(textLen), multiline_(multiline) {
    Attr.Style |= WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    if (multiline)
        Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
}

TEdit::TEdit(TWindowsObject* parent, int resourceId, int textLen)
    : TControl(parent, resourceId), TextLen(textLen) {}

bool TEdit::Create() {
    multiline_ = (Attr.Style & ES_MULTILINE) != 0;
    readOnly_ = readOnly_ || (Attr.Style & ES_READONLY) != 0;
    Fl_Widget* widget = nullptr;
    if (multiline_) {
        auto* area = new platform::TextArea(0, 0, Attr.W, Attr.H);
        area->SetText(Title);
        widget = area;
    } else {
        auto* field = new platform::InputField(0, 0, Attr.W, Attr.H);
        field->upperCase = (Attr.Style & ES_UPPERCASE) != 0;
        if (field->upperCase)
            Title = charset::Upper1252Copy(Title);
        field->maximum_size(TextLen > 0 ? TextLen - 1 : INT_MAX);
        field->readonly(readOnly_ ? 1 : 0);
        field->value(charset::Utf8From1252(Title).c_str());
        widget = field;
    }
    std::unique_ptr<platform::WidgetHost> host;
    if (!Place(*this, widget, host))
        return false;
    if (auto* area = dynamic_cast<platform::TextArea*>(widget))
        area->textsize(widget->labelsize());
    else if (auto* field = dynamic_cast<platform::InputField*>(widget))
        field->textsize(widget->labelsize());
    SetHost(std::move(host));
    return TWindowsObject::Create();
}

void TEdit::SetText(const char* text) {
    std::string copy = text != nullptr ? text : "";  // text may be Title's own
    Title = std::move(copy);
    // An upper-case field holds capitals only, also of a text set into it, as on Windows.
    if (!multiline_ && (Attr.Style & ES_UPPERCASE) != 0)
        Title = charset::Upper1252Copy(Title);
    if (auto* area = WidgetAs<platform::TextArea>(this)) {
        area->SetText(Title);
    } else if (auto* field = WidgetAs<platform::InputField>(this)) {
        field->value(charset::Utf8From1252(Title).c_str());
    }
}

namespace {

// The current text of an edit: what its widget holds, else what was set.
std::string EditText(const TEdit& edit) {
    if (auto* area = WidgetAs<platform::TextArea>(&edit))
        return area->Text();
    if (auto* field = WidgetAs<platform::InputField>(&edit))
        return charset::Utf8To1252(field->value());
    return edit.Title;
}

}  // namespace

int TEdit::GetText(char* buffer, int size) const {
    return CopyOut(EditText(*this), buffer, size);
}

int TEdit::GetTextLen() const {
    return static_cast<int>(EditText(*this).size());
}

int TEdit::GetSubText(char* buffer, int size, int start, int end) const {
    const std::string text = EditText(*this);
    const int length = static_cast<int>(text.size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    return CopyOut(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), buffer,
        size);
}

void TEdit::GetSelection(int& start, int& end) const {
    start = end = 0;
    if (auto* area = WidgetAs<platform::TextArea>(this)) {
        area->GetSelection(start, end);
    } else if (auto* field = WidgetAs<platform::InputField>(this)) {
        // One character of a one-line field is one 1252 character.
        const auto* text = reinterpret_cast<const unsigned char*>(field->value());
        const int a = std::min(field->position(), field->mark());
        const int b = std::max(field->position(), field->mark());
        start = fl_utf_nb_char(text, a);
        end = start + fl_utf_nb_char(text + a, b - a);
    }
}

void TEdit::SetSelection(int start, int end) {
    if (auto* area = WidgetAs<platform::TextArea>(this)) {
        area->SetSelection(start, end);
    } else if (auto* field = WidgetAs<platform::InputField>(this)) {
        const char* text = field->value();
        const int size = field->size();
        auto offsetOf = [&](int characters) {
            int offset = 0;
            for (int i = 0; i < characters && offset < size; ++i)
                offset += std::max(1, fl_utf8len1(text[offset]));
            return std::min(offset, size);
        };
        field->position(offsetOf(std::max(0, end)), offsetOf(std::max(0, start)));
    }
}

void TEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // A multi-line edit is always shown read-only; only a one-line field can be edited.
    if (auto* field = WidgetAs<platform::InputField>(this))
        field->readonly(readOnly ? 1 : 0);
}

// ---- TButton

TButton::TButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h,
                 bool isDefault)
    : TControl(parent, id, text, x, y, w, h), IsDefault(isDefault) {
    Attr.Style |= WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

TButton::TButton(TWindowsObject* parent, int resourceId) : TControl(parent, resourceId) {}

namespace {

// What push and radio buttons share: label, mnemonic, tab stop and the callback.
template <class Button>
bool CreateButton(TControl& control, Button* button, std::unique_ptr<platform::WidgetHost>& host) {
    button->copy_label(platform::LabelFrom1252(control.Title).c_str());
    if (control.GetId() >= 0)
        button->callback(platform::DispatchCallback,
                         platform::CallbackData(ID_FIRST + static_cast<unsigned>(control.GetId())));
    const FrameWindow* frame = FrameOf(control.Parent);
    if (frame != nullptr && frame->isDialog && (control.Attr.Style & WS_TABSTOP) == 0)
        button->clear_visible_focus();
    return Place(control, button, host);
}

}  // namespace

bool TButton::Create() {
    IsDefault = IsDefault || (Attr.Style & kButtonTypeMask) == BS_DEFPUSHBUTTON;
    auto* button = new platform::PushButton(0, 0, Attr.W, Attr.H);
    button->isDefault = IsDefault;
    std::unique_ptr<platform::WidgetHost> host;
    if (!CreateButton(*this, button, host))
        return false;
    SetHost(std::move(host));
    return TWindowsObject::Create();
}

// ---- TRadioButton

TRadioButton::TRadioButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w,
                           int h)
    : TButton(parent, id, text, x, y, w, h, false) {
    Attr.Style = (Attr.Style & ~kButtonTypeMask) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindowsObject* parent, int resourceId) : TButton(parent, resourceId) {}

bool TRadioButton::Create() {
    auto* button = new platform::RadioButton(0, 0, Attr.W, Attr.H);
    button->type(FL_RADIO_BUTTON);
    // Windows reports every click, also on the button already checked.
    button->when(FL_WHEN_RELEASE_ALWAYS);
    button->value(check_ == BF_CHECKED ? 1 : 0);
    std::unique_ptr<platform::WidgetHost> host;
    if (!CreateButton(*this, button, host))
        return false;
    SetHost(std::move(host));
    return TWindowsObject::Create();
}

void TRadioButton::SetCheck(int state) {
    check_ = state == BF_CHECKED ? BF_CHECKED : BF_UNCHECKED;
    if (auto* button = WidgetAs<platform::RadioButton>(this))
        button->value(check_ == BF_CHECKED ? 1 : 0);
}

int TRadioButton::GetCheck() const {
    if (auto* button = WidgetAs<platform::RadioButton>(this))
        return button->value() != 0 ? BF_CHECKED : BF_UNCHECKED;
    return check_;
}
