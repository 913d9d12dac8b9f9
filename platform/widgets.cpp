#include "platform/widgets.h"

#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "charset/charset.h"

namespace platform {

std::string LabelFrom1252(std::string_view text) {
    std::string label;
    for (const char c : charset::Utf8From1252(text)) {
        label.push_back(c);
        if (c == '@')
            label.push_back('@');
    }
    return label;
}

namespace {

// The WParam of a table message: the control id or command number within its range.
WPARAM NumberWithinRange(unsigned message) {
    if (message >= CM_FIRST)
        return message - CM_FIRST;
    if (message >= ID_FIRST)
        return message - ID_FIRST;
    return message;
}

FrameWindow* FrameOfWidget(Fl_Widget* widget) {
    Fl_Window* top = widget->as_window() != nullptr ? widget->as_window() : widget->window();
    return dynamic_cast<FrameWindow*>(top);
}

// The window manager's close and Escape both arrive here. A dialog answers both as Cancel, as
// Windows dialogs do; a main window closes only on the close request, never on Escape.
void WindowCallback(Fl_Widget* widget, void*) {
    FrameWindow* frame = FrameOfWidget(widget);
    if (frame == nullptr || frame->owner == nullptr)
        return;
    TMessage msg;
    msg.Receiver = frame->owner;
    if (frame->isDialog) {
        msg.Message = ID_FIRST + IDCANCEL;
        msg.WParam = IDCANCEL;
        frame->owner->DispatchAMessage(msg.Message, msg);
    } else if (Fl::event() == FL_CLOSE) {
        msg.Message = WM_FIRST + WM_CLOSE;
        frame->owner->DispatchAMessage(msg.Message, msg);
    }
}

bool IsFocusMovingKey(int key) {
    return key == FL_Tab || key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down;
}

}  // namespace

void* CallbackData(unsigned message) {
    return reinterpret_cast<void*>(static_cast<fl_intptr_t>(message));
}

void DispatchCallback(Fl_Widget* widget, void* data) {
    FrameWindow* frame = FrameOfWidget(widget);
    if (frame == nullptr || frame->owner == nullptr)
        return;
    TMessage msg;
    msg.Receiver = frame->owner;
    msg.Message = static_cast<unsigned>(reinterpret_cast<fl_intptr_t>(data));
    msg.WParam = NumberWithinRange(msg.Message);
    frame->owner->DispatchAMessage(msg.Message, msg);
}

// ---- FrameWindow

FrameWindow::FrameWindow(TWindowsObject* owner, int w, int h, bool isDialog)
    : Fl_Double_Window(w, h), owner(owner), isDialog(isDialog) {
    end();
    callback(WindowCallback);
    if (!isDialog && owner != nullptr) {
        const char* report = std::getenv("ALMIKO_FIRST_FRAME_EXIT");
        reportFirstFrame_ = report != nullptr && *report != '\0';
    }
}

void FrameWindow::flush() {
    Fl_Double_Window::flush();
    if (reportFirstFrame_)
        ReportFirstFrameAndExit();
}

FrameWindow::~FrameWindow() = default;

bool FrameWindow::OverControl(int x, int y) const {
    for (int i = 0; i < children(); ++i) {
        const Fl_Widget* child = this->child(i);
        if (!child->visible() || dynamic_cast<const StaticText*>(child) != nullptr)
            continue;  // static texts let the click through to the window, as on Windows
        if (x >= child->x() && x < child->x() + child->w() && y >= child->y() &&
            y < child->y() + child->h())
            return true;
    }
    return false;
}

int FrameWindow::handle(int event) {
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() == FL_RIGHT_MOUSE && owner != nullptr &&
                !OverControl(Fl::event_x(), Fl::event_y())) {
                TMessage msg;
                msg.Receiver = owner;
                msg.Message = WM_FIRST + WM_RBUTTONDOWN;
                msg.LParam = MAKELONG(static_cast<unsigned>(Fl::event_x()),
                                      static_cast<unsigned>(Fl::event_y() - clientTop));
                owner->DispatchAMessage(msg.Message, msg);
                return 1;
            }
            break;
        case FL_KEYBOARD:
            // A main window is no dialog: the keys that move the focus in a dialog do nothing
            // here once the focused control has declined them.
            if (!isDialog && IsFocusMovingKey(Fl::event_key()))
                return 1;
            break;
        default:
            break;
    }
    return Fl_Double_Window::handle(event);
}

void FrameWindow::resize(int x, int y, int w, int h) {
    const bool resized = w != this->w() || h != this->h();
    Fl_Double_Window::resize(x, y, w, h);
    if (resized && menuBar != nullptr)
        menuBar->resize(0, 0, w, menuBar->h());
}

// ---- MenuBar

namespace {

// The filler's label is its width in pixels as text; it draws nothing.
constexpr Fl_Labeltype kFillerLabel = FL_FREE_LABELTYPE;

void DrawNothing(const Fl_Label*, int, int, int, int, Fl_Align) {}

void MeasureFiller(const Fl_Label* label, int& w, int& h) {
    w = label->value != nullptr ? std::atoi(label->value) : 0;
    h = 0;
}

// Fl_Menu_Bar::draw starts at x() + 6 and gives each title its label width plus 16.
constexpr int kMenuBarLeft = 6;
constexpr int kMenuTitlePadding = 16;
constexpr int kMenuBarRight = 6;

}  // namespace

MenuBar::MenuBar(int x, int y, int w, int h, const TMenuTemplate& menuTemplate)
    : Fl_Menu_Bar(x, y, w, h) {
    static const bool registered = [] {
        Fl::set_labeltype(kFillerLabel, DrawNothing, MeasureFiller);
        return true;
    }();
    (void)registered;
    box(FL_FLAT_BOX);
    down_box(FL_FLAT_BOX);

    // The labels first, so that the items can point into them for good.
    labels_.reserve(menuTemplate.Items.size());
    for (const TMenuItemTemplate& row : menuTemplate.Items)
        labels_.push_back(row.Text != nullptr ? LabelFrom1252(row.Text) : std::string());

    auto blank = [] {
        Fl_Menu_Item item{};
        return item;
    };
    int depth = 0;
    for (std::size_t i = 0; i < menuTemplate.Items.size(); ++i) {
        const TMenuItemTemplate& row = menuTemplate.Items[i];
        Fl_Menu_Item item = blank();
        switch (row.Row) {
            case TMenuRow::HelpPopup:
                if (depth == 0 && fillerIndex_ < 0) {
                    Fl_Menu_Item filler = blank();
                    filler.text = "0";
                    filler.flags = FL_MENU_INACTIVE;
                    filler.labeltype_ = kFillerLabel;
                    fillerIndex_ = static_cast<int>(items_.size());
                    items_.push_back(filler);
                }
                [[fallthrough]];
            case TMenuRow::Popup:
                item.text = labels_[i].c_str();
                item.flags = FL_SUBMENU;
                items_.push_back(item);
                ++depth;
                break;
            case TMenuRow::Item:
                item.text = labels_[i].c_str();
                item.callback(DispatchCallback, CallbackData(CM_FIRST + row.Id));
                items_.push_back(item);
                break;
            case TMenuRow::Separator:
                if (!items_.empty() && items_.back().text != nullptr &&
                    (items_.back().flags & FL_SUBMENU) == 0)
                    items_.back().flags |= FL_MENU_DIVIDER;
                break;
            case TMenuRow::End:
                if (depth > 0) {
                    items_.push_back(blank());
                    --depth;
                }
                break;
        }
    }
    for (; depth > 0; --depth) items_.push_back(blank());
    items_.push_back(blank());
    Fl_Menu_::menu(items_.data());
    PlaceHelpMenu();
}

int MenuBar::handle(int event) {
    if (event == FL_PUSH && Fl::event_button() != FL_LEFT_MOUSE)
        return 0;
    return Fl_Menu_Bar::handle(event);
}

void MenuBar::resize(int x, int y, int w, int h) {
    Fl_Menu_Bar::resize(x, y, w, h);
    PlaceHelpMenu();
}

void MenuBar::PlaceHelpMenu() {
    if (fillerIndex_ < 0)
        return;
    items_[fillerIndex_].text = "0";
    int used = kMenuBarLeft + kMenuBarRight + kMenuTitlePadding;
    for (const Fl_Menu_Item* m = menu(); m != nullptr && m->text != nullptr; m = m->next())
        if (m != &items_[fillerIndex_])
            used += m->measure(nullptr, this) + kMenuTitlePadding;
    fillerWidth_ = std::to_string(std::max(0, w() - used));
    items_[fillerIndex_].text = fillerWidth_.c_str();
    redraw();
}

std::vector<int> MenuBar::TopLevelPositions() const {
    std::vector<int> positions;
    int x = this->x() + kMenuBarLeft;
    for (const Fl_Menu_Item* m = menu(); m != nullptr && m->text != nullptr; m = m->next()) {
        positions.push_back(x);
        x += m->measure(nullptr, this) + kMenuTitlePadding;
    }
    positions.push_back(x);
    return positions;
}

// ---- buttons

namespace {

// In a dialog whose focus is not in an input field, a bare mnemonic letter presses its
// button, as Windows dialogs do; everywhere else the letter needs Alt.
bool MnemonicNeedsAlt(const Fl_Widget* button) {
    const auto* frame = dynamic_cast<const FrameWindow*>(button->window());
    if (frame == nullptr || !frame->isDialog)
        return true;
    return dynamic_cast<const InputField*>(Fl::focus()) != nullptr;
}

}  // namespace

template <class Base>
int LeftButton<Base>::handle(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE)
                return 0;
            break;
        case FL_KEYBOARD:
            // Enter presses the focused push button.
            if ((Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
                Fl::focus() == this && this->type() != FL_RADIO_BUTTON) {
                this->do_callback();
                return 1;
            }
            break;
        case FL_SHORTCUT: {
            const int key = Fl::event_key();
            if (isDefault && (key == FL_Enter || key == FL_KP_Enter)) {
                this->do_callback();
                return 1;
            }
            const bool alt = Fl::event_state(FL_ALT) != 0;
            if (!alt && MnemonicNeedsAlt(this))
                return 0;
            if (alt && this->shortcut() == 0) {
                // FLTK matches "&x" only against the bare letter: check the letter here.
                const unsigned mnemonic = Fl_Widget::label_shortcut(this->label());
                const unsigned typed = static_cast<unsigned>(fl_tolower(Fl::event_key()));
                if (mnemonic == 0 || static_cast<unsigned>(fl_tolower(mnemonic)) != typed)
                    return 0;
                if (this->type() == FL_RADIO_BUTTON)
                    this->setonly();
                if (Fl::visible_focus() && this->visible_focus())
                    this->take_focus();
                this->do_callback();
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return Base::handle(event);
}

template <class Base>
void LeftButton<Base>::draw() {
    Base::draw();
    if (isDefault && this->type() != FL_RADIO_BUTTON) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_rect(this->x(), this->y(), this->w(), this->h());
    }
}

template class LeftButton<Fl_Button>;
template class LeftButton<Fl_Round_Button>;

// ---- StaticText

int AverageCharWidth() {
    const int letters =
        static_cast<int>(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, (letters / 26 + 1) / 2);
}

int TabStopWidth() {
    return 8 * AverageCharWidth();
}

namespace {

// Lays out one line without breaking it: text pieces between tabs at their x offsets.
TextLine LayoutPieces(std::string_view line, int tabWidth) {
    TextLine pieces;
    int x = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view piece = line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (!piece.empty()) {
            pieces.push_back({x, std::string(piece)});
            x += static_cast<int>(fl_width(piece.data(), static_cast<int>(piece.size())));
        }
        if (tab == std::string_view::npos)
            break;
        x = (x / tabWidth + 1) * tabWidth;
        pieces.push_back({x, std::string()});  // keeps the tab's advance in the line width
        start = tab + 1;
    }
    return pieces;
}

// Windows' prefix handling of static texts: "&&" shows one '&', a single '&' marks a mnemonic
// and is not shown.
std::string WithoutPrefixes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (++i == text.size())
                break;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

int LineWidth(const TextLine& line) {
    if (line.empty())
        return 0;
    const TextPiece& last = line.back();
    return last.x + static_cast<int>(fl_width(last.text.c_str()));
}

std::vector<TextLine> LayoutText(std::string_view utf8, int width) {
    const int tabWidth = TabStopWidth();
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view paragraph = utf8.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        // Greedy word wrap: a word that does not fit begins the next line.
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i < paragraph.size()) {
            std::size_t j = i;
            while (j < paragraph.size() && paragraph[j] == ' ') ++j;
            while (j < paragraph.size() && paragraph[j] != ' ') ++j;
            std::string token(paragraph.substr(i, j - i));
            if (width > 0 && !line.empty() &&
                LineWidth(LayoutPieces(line + token, tabWidth)) > width) {
                lines.push_back(LayoutPieces(line, tabWidth));
                any = true;
                token.erase(0, token.find_first_not_of(' '));
                line = token;
            } else {
                line += token;
            }
            i = j;
        }
        if (!line.empty() || !any)
            lines.push_back(LayoutPieces(line, tabWidth));
        if (end == utf8.size())
            break;
        start = end + 1;
    }
    return lines;
}

StaticText::StaticText(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_NO_BOX);
    clear_visible_focus();
}

void StaticText::SetText(std::string utf8) {
    text_ = prefixes ? WithoutPrefixes(utf8) : std::move(utf8);
    redraw();
    // Without a box of its own the window behind must be drawn again as well.
    if (window() != nullptr)
        window()->damage(FL_DAMAGE_EXPOSE, x(), y(), w(), h());
}

void StaticText::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const int lineHeight = fl_height();
    int top = y();
    for (const TextLine& line : LayoutText(text_, w())) {
        int left = x();
        if (textAlign == FL_ALIGN_CENTER)
            left += (w() - LineWidth(line)) / 2;
        else if (textAlign == FL_ALIGN_RIGHT)
            left += w() - LineWidth(line);
        for (const TextPiece& piece : line)
            if (!piece.text.empty())
                fl_draw(piece.text.c_str(), left + piece.x, top + lineHeight - fl_descent());
        top += lineHeight;
        if (top >= y() + h())
            break;
    }
    fl_pop_clip();
}

// ---- InputField

InputField::InputField(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

int InputField::InsertFiltered(const char* utf8, int length, int deleteBefore) {
    std::string accepted;
    const char* p = utf8;
    const char* end = utf8 + std::max(0, length);
    bool refused = false;
    while (p < end) {
        int used = 0;
        const unsigned codePoint = fl_utf8decode(p, end, &used);
        p += std::max(1, used);
        const int byte = charset::ByteFor1252(static_cast<char32_t>(codePoint));
        // Control characters (line breaks of pasted text among them) have no place in a
        // one-line field; nor has a character that the program's texts cannot hold.
        if (byte < 0 || byte < 0x20 || byte == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
            refused = true;
            continue;
        }
        const unsigned char out = upperCase ? charset::kUpper1252[static_cast<unsigned char>(byte)]
                                            : static_cast<unsigned char>(byte);
        const char one = static_cast<char>(out);
        accepted += charset::Utf8From1252(std::string_view(&one, 1));
    }
    int from = position();
    int to = deleteBefore != 0 ? position() - deleteBefore : mark();
    if (from > to)
        std::swap(from, to);
    // The limit counts characters: those that stay plus those inserted.
    const int kept =
        fl_utf_nb_char(reinterpret_cast<const unsigned char*>(value()), size()) -
        fl_utf_nb_char(reinterpret_cast<const unsigned char*>(value() + from), to - from);
    const int room = std::max(0, maximum_size() - kept);
    int chars = 0;
    std::size_t cut = 0;
    while (cut < accepted.size() && chars < room) {
        cut += static_cast<std::size_t>(std::max(1, fl_utf8len1(accepted[cut])));
        ++chars;
    }
    if (cut < accepted.size()) {
        accepted.resize(cut);
        refused = true;
    }
    if (refused)
        fl_beep();
    if (accepted.empty() && from == to)
        return 1;
    return replace(from, to, accepted.c_str(), static_cast<int>(accepted.size()));
}

int InputField::handle(int event) {
    switch (event) {
        case FL_KEYBOARD: {
            if (readonly())
                break;
            // Text keys are taken here, as Fl_Input would take them, so that what is inserted
            // can be filtered first; editing and navigation keys go on to Fl_Input.
            int del = 0;
            if ((Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0 && Fl::compose(del)) {
                if (del != 0 || Fl::event_length() != 0)
                    InsertFiltered(Fl::event_text(), Fl::event_length(), del);
                return 1;
            }
            break;
        }
        case FL_PASTE:
            if (readonly())
                return 0;
            InsertFiltered(Fl::event_text(), Fl::event_length(), 0);
            return 1;
        default:
            break;
    }
    return Fl_Input::handle(event);
}

// ---- TextArea

TextArea::TextArea(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h) {
    buffer(&heldBuffer);
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND2_COLOR);
    textfont(kWindowFont);
    textsize(kWindowFontSize);
    map_.Set("");
}

TextArea::~TextArea() {
    // The base class still talks to the buffer while it is destroyed; the holder base keeps
    // it alive until then.
}

int TextArea::handle(int event) {
    // Read-only: nothing may be dropped or pasted in.
    if (event == FL_PASTE || event == FL_DND_ENTER || event == FL_DND_DRAG ||
        event == FL_DND_RELEASE)
        return 0;
    return Fl_Text_Display::handle(event);
}

void TextArea::SetText(std::string_view text1252) {
    map_.Set(text1252);
    heldBuffer.text(map_.Display().c_str());
    insert_position(0);
    scroll(1, 0);
}

void TextArea::GetSelection(int& start, int& end) const {
    int from = 0;
    int to = 0;
    if (heldBuffer.selection_position(&from, &to) != 0) {
        start = map_.ToOriginal(std::min(from, to));
        end = map_.ToOriginal(std::max(from, to));
    } else {
        start = end = map_.ToOriginal(insert_position());
    }
}

void TextArea::SetSelection(int start, int end) {
    const int from = map_.ToDisplay(start);
    const int to = map_.ToDisplay(end);
    if (from == to)
        heldBuffer.unselect();
    else
        heldBuffer.select(from, to);
    insert_position(to);
}

// ---- WidgetHost

WidgetHost::~WidgetHost() {
    if (owns_ && widget != nullptr) {
        if (Fl_Window* window = widget->as_window())
            window->hide();
        delete widget;
    }
}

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

Fl_Color SystemColor(int colorIndex) {
    switch (colorIndex) {
        case COLOR_WINDOW:
            return FL_WHITE;
        case COLOR_INACTIVEBORDER:
        case COLOR_BTNFACE:
            return fl_rgb_color(192, 192, 192);
        default:
            return FL_BACKGROUND_COLOR;
    }
}

}  // namespace platform
