// MessageBox: a small modal window of our own, so that it can be placed centred on its owner
// before it is shown, hold 1252 texts, and answer Enter, Escape and the mnemonics as Windows
// message boxes do. Message boxes may nest (a timer may show one while another is open).
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "charset/charset.h"
#include "platform/internal/application.h"
#include "platform/internal/display.h"
#include "platform/internal/message_dialog.h"
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/services.h"
#include "platform/test_seams.h"
#include "platform/widgets/button.h"
#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/static_text.h"
#include "platform/widgets/text_layout.h"

namespace platform {

namespace {

// The box's measures in the program's own pixels; the layout scales them.
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kIconFontSize = 26;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kMaxTextWidth = 460;

// The information "i" or the question mark in a blue disc.
class MessageIcon : public Fl_Widget {
  public:
    MessageIcon(int x, int y, const char* symbol)
        : Fl_Widget(x, y, Scaled(kIconSize), Scaled(kIconSize)), symbol_(symbol) {
        clear_visible_focus();
    }
    void draw() override {
        fl_color(fl_rgb_color(0, 64, 192));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_font(FL_TIMES_BOLD, Scaled(kIconFontSize));
        fl_draw(symbol_, x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
    }

  private:
    const char* symbol_;
};

struct Choice {
    const char* label;  // UTF-8, with its mnemonic
    int answer;
};

// The boxes on screen, innermost last.
std::vector<MessageDialog*>& OpenBoxes() {
    static std::vector<MessageDialog*> boxes;
    return boxes;
}

std::function<void(const char*, const char*, unsigned)>& Observer() {
    static std::function<void(const char*, const char*, unsigned)> observer;
    return observer;
}

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

// What a box of one type shows and where its parts stand, in screen pixels.
struct MessageDialog::Layout {
    std::string message;  // UTF-8
    const char* symbol = nullptr;
    std::vector<Choice> choices;
    int cancelAnswer = IDOK;
    Fl_Fontsize fontSize = 0;
    int w = 0;
    int h = 0;
    int bodyX = 0;
    int bodyY = 0;
    int bodyW = 0;
    int bodyH = 0;
    int buttonsX = 0;
};

MessageDialog::Layout MessageDialog::LayOut(const char* text, unsigned type) {
    Layout layout;
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    layout.choices = yesNo ? std::vector<Choice>{{"&Kyll\xC3\xA4", IDYES}, {"&Ei", IDNO}}
                           : std::vector<Choice>{{"OK", IDOK}};
    layout.cancelAnswer = yesNo ? IDNO : IDOK;
    layout.symbol = (type & 0xF0) == MB_ICONQUESTION      ? "?"
                    : (type & 0xF0) == MB_ICONINFORMATION ? "i"
                                                          : nullptr;

    const int margin = Scaled(kMargin);
    const int iconSize = Scaled(kIconSize);
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    const int buttonGap = Scaled(kButtonGap);
    layout.fontSize = WindowFontSize();

    layout.message = charset::Utf8From1252(OrEmpty(text));
    fl_font(kWindowFont, layout.fontSize);
    const std::vector<TextLine> lines = LayoutText(layout.message, Scaled(kMaxTextWidth));
    int textWidth = 0;
    for (const TextLine& line : lines) textWidth = std::max(textWidth, LineWidth(line));
    const int textHeight = static_cast<int>(lines.size()) * fl_height();

    const int buttonCount = static_cast<int>(layout.choices.size());
    const int iconSpace = layout.symbol != nullptr ? iconSize + margin : 0;
    const int buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * buttonGap;
    layout.w = std::max(margin + iconSpace + textWidth + margin, buttonsWidth + 2 * margin);
    const int bodyHeight = std::max(textHeight, layout.symbol != nullptr ? iconSize : 0);
    layout.h = margin + bodyHeight + margin + buttonHeight + margin;
    layout.bodyX = margin + iconSpace;
    layout.bodyY = margin + std::max(0, (bodyHeight - textHeight) / 2);
    layout.bodyW = textWidth + 1;
    layout.bodyH = textHeight;
    layout.buttonsX = (layout.w - buttonsWidth) / 2;
    return layout;
}

MessageDialog::MessageDialog(const char* text, const char* caption, unsigned type)
    : MessageDialog(LayOut(text, type), text, caption, type) {}

MessageDialog::MessageDialog(const Layout& layout, const char* text, const char* caption,
                             unsigned type)
    : FrameWindow(layout.w, layout.h, true),
      seen_{OrEmpty(text), OrEmpty(caption), type},
      cancelAnswer_(layout.cancelAnswer),
      answer_(layout.cancelAnswer) {
    SetTitle(charset::Utf8From1252(seen_.caption));
    const int margin = Scaled(kMargin);
    if (layout.symbol != nullptr)
        add(new MessageIcon(margin, margin, layout.symbol));
    auto* body = new StaticText(layout.bodyX, layout.bodyY, layout.bodyW, layout.bodyH);
    body->labelfont(kWindowFont);
    body->labelsize(layout.fontSize);
    body->prefixes = false;
    body->SetText(layout.message);
    add(body);

    // The box is a dialog: its buttons' mnemonics work without Alt, Enter answers the first.
    set_modal();
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    int x = layout.buttonsX;
    for (const Choice& choice : layout.choices) {
        auto* button =
            new PushButton(x, layout.h - margin - buttonHeight, buttonWidth, buttonHeight);
        button->label(choice.label);
        button->labelsize(layout.fontSize);
        button->callback(DispatchCallback,
                         CallbackData(ID_FIRST + static_cast<unsigned>(choice.answer)));
        button->isDefault = buttons_.empty();
        add(button);
        buttons_.push_back(button);
        x += buttonWidth + Scaled(kButtonGap);
    }
    deliver = [this](TMessage& msg) { Receive(msg); };
}

MessageDialog::~MessageDialog() {
    std::erase(OpenBoxes(), this);
}

void MessageDialog::Receive(const TMessage& msg) {
    if (msg.Message == ID_FIRST + IDCANCEL)
        Answer(cancelAnswer_);
    else if (msg.Message == ID_FIRST + msg.WParam && ButtonFor(static_cast<int>(msg.WParam)))
        Answer(static_cast<int>(msg.WParam));
}

void MessageDialog::PlaceOver(HWND owner) {
    int cx = 0, cy = 0;
    Fl_Widget* ownerWidget = WidgetOf(owner);
    Fl_Window* window = ownerWidget == nullptr                ? nullptr
                        : ownerWidget->as_window() != nullptr ? ownerWidget->as_window()
                                                              : ownerWidget->window();
    int sx = 0, sy = 0, sw = 0, sh = 0;
    if (window != nullptr && window->shown()) {
        cx = window->x() + window->w() / 2;
        cy = window->y() + window->h() / 2;
        Fl::screen_work_area(sx, sy, sw, sh, cx, cy);
        ownerWindow = window;
    } else {
        Fl::screen_work_area(sx, sy, sw, sh, 0);
        cx = sx + sw / 2;
        cy = sy + sh / 2;
    }
    position(std::clamp(cx - w() / 2, sx, std::max(sx, sx + sw - w())),
             std::clamp(cy - h() / 2, sy, std::max(sy, sy + sh - h())));
}

int MessageDialog::Execute() {
    Fl_Widget* ownerFocus = Fl::focus();
    answer_ = cancelAnswer_;
    show();
    if (!buttons_.empty())
        buttons_.front()->take_focus();
    OpenBoxes().push_back(this);
    while (shown() && !QuitPosted()) Fl::wait();
    std::erase(OpenBoxes(), this);
    hide();
    if (ownerWindow != nullptr)
        GiveFocusBack(*ownerWindow, ownerFocus);
    return answer_;
}

void MessageDialog::Answer(int answer) {
    answer_ = answer;
    hide();
}

PushButton* MessageDialog::ButtonFor(int answer) const {
    for (PushButton* button : buttons_)
        if (button->user_data() == CallbackData(ID_FIRST + static_cast<unsigned>(answer)))
            return button;
    return nullptr;
}

MessageDialog* MessageDialog::Innermost() {
    return OpenBoxes().empty() ? nullptr : OpenBoxes().back();
}

void ObserveMessageBoxesForTesting(
    std::function<void(const char* text, const char* caption, unsigned type)> observer) {
    Observer() = std::move(observer);
}

bool ActiveMessageBox(TMessageBoxSeen& seen) {
    const MessageDialog* box = MessageDialog::Innermost();
    if (box == nullptr)
        return false;
    seen = box->Seen();
    return true;
}

bool AnswerMessageBox(int idButton) {
    const MessageDialog* box = MessageDialog::Innermost();
    PushButton* button = box != nullptr ? box->ButtonFor(idButton) : nullptr;
    if (button == nullptr)
        return false;
    button->do_callback();
    return true;
}

}  // namespace platform

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
    if (platform::Observer())
        platform::Observer()(platform::OrEmpty(text), platform::OrEmpty(caption), type);
    platform::OpenDisplay();
    platform::MessageDialog box(text, caption, type);
    box.PlaceOver(owner);
    return box.Execute();
}
