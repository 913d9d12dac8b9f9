#include "platform/edit.h"

#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "charset/charset.h"
#include "platform/internal/control_widgets.h"
#include "platform/widgets/input_field.h"
#include "platform/widgets/text_area.h"
#include "platform/widgets/widget_host.h"

using platform::CopyOut;
using platform::WidgetAs;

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
    if (!platform::PlaceControlWidget(*this, widget, host))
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

void TEdit::SetTextKeepingView(const char* text) {
    auto* area = WidgetAs<platform::TextArea>(this);
    if (area == nullptr) {
        SetText(text);
        return;
    }
    Title = text != nullptr ? text : "";
    area->SetTextKeepingView(Title);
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
