/*
 * A static text control that keeps its text as Windows-1252 in Title and hands the widget a UTF-8
 * conversion. Text set before Create is therefore kept and shown once Create has made the widget,
 * and GetText reads Title without asking the widget.
 */
#include "platform/static.h"

#include <memory>

#include "charset/charset.h"
#include "platform/internal/control_widgets.h"
#include "platform/widgets/static_text.h"
#include "platform/widgets/widget_host.h"

using platform::WidgetAs;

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
    return platform::CopyOut(Title, buffer, size);
}

bool TStatic::Create() {
    auto* widget = new platform::StaticText(0, 0, Attr.W, Attr.H);
    // The low two bits of the style hold the alignment as a number; a value other than SS_CENTER
    // or SS_RIGHT gives left.
    const unsigned long align = Attr.Style & 0x03;
    widget->textAlign = align == SS_CENTER  ? FL_ALIGN_CENTER
                        : align == SS_RIGHT ? FL_ALIGN_RIGHT
                                            : FL_ALIGN_LEFT;
    std::unique_ptr<platform::WidgetHost> host;
    if (!platform::PlaceControlWidget(*this, widget, host))
        return false;
    SetHost(std::move(host));
    // Passes on the text gathered in Title before there was a widget.
    widget->SetText(charset::Utf8From1252(Title));
    return TWindowsObject::Create();
}
