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
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/services.h"
#include "platform/test_seams.h"
#include "platform/widgets/button.h"
#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/static_text.h"
#include "platform/widgets/text_layout.h"

namespace {

// The box's measures in the program's own pixels; MessageBox scales them.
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
        : Fl_Widget(x, y, platform::Scaled(kIconSize), platform::Scaled(kIconSize)),
          symbol_(symbol) {
        clear_visible_focus();
    }
    void draw() override {
        fl_color(fl_rgb_color(0, 64, 192));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_font(FL_TIMES_BOLD, platform::Scaled(kIconFontSize));
        fl_draw(symbol_, x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
    }

  private:
    const char* symbol_;
};

// The box's window: Escape and the window manager's close answer with the cancel answer.
class MessageWindow : public platform::FrameWindow {
  public:
    MessageWindow(int w, int h, int cancelAnswer)
        : FrameWindow(w, h, true), cancelAnswer_(cancelAnswer) {
        callback(Close);
    }
    int answer = 0;

  private:
    static void Close(Fl_Widget* widget, void*) {
        auto* window = static_cast<MessageWindow*>(widget);
        window->answer = window->cancelAnswer_;
        window->hide();
    }
    int cancelAnswer_;
};

// The boxes on screen, innermost last, with what they were asked to show.
struct OpenBox {
    MessageWindow* window;
    platform::TMessageBoxSeen seen;
};

std::vector<OpenBox>& OpenBoxes() {
    static std::vector<OpenBox> boxes;
    return boxes;
}

std::function<void(const char*, const char*, unsigned)>& Observer() {
    static std::function<void(const char*, const char*, unsigned)> observer;
    return observer;
}

struct Choice {
    const char* label;
    int answer;
};

void Answer(Fl_Widget* button, void* data) {
    auto* window = static_cast<MessageWindow*>(button->window());
    window->answer = static_cast<int>(reinterpret_cast<fl_intptr_t>(data));
    window->hide();
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
    if (Observer())
        Observer()(text != nullptr ? text : "", caption != nullptr ? caption : "", type);
    platform::OpenDisplay();
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    const Choice choices[2] = {yesNo ? Choice{"&Kyll\xC3\xA4", IDYES} : Choice{"OK", IDOK},
                               Choice{"&Ei", IDNO}};
    const int buttonCount = yesNo ? 2 : 1;
    const char* symbol = (type & 0xF0) == MB_ICONQUESTION      ? "?"
                         : (type & 0xF0) == MB_ICONINFORMATION ? "i"
                                                               : nullptr;

    using platform::Scaled;
    const int margin = Scaled(kMargin);
    const int iconSize = Scaled(kIconSize);
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    const int buttonGap = Scaled(kButtonGap);
    const Fl_Fontsize fontSize = platform::WindowFontSize();

    const std::string message = charset::Utf8From1252(text != nullptr ? text : "");
    fl_font(platform::kWindowFont, fontSize);
    const std::vector<platform::TextLine> lines =
        platform::LayoutText(message, Scaled(kMaxTextWidth));
    int textWidth = 0;
    for (const platform::TextLine& line : lines)
        textWidth = std::max(textWidth, platform::LineWidth(line));
    const int textHeight = static_cast<int>(lines.size()) * fl_height();

    const int iconSpace = symbol != nullptr ? iconSize + margin : 0;
    const int buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * buttonGap;
    const int w = std::max(margin + iconSpace + textWidth + margin, buttonsWidth + 2 * margin);
    const int bodyHeight = std::max(textHeight, symbol != nullptr ? iconSize : 0);
    const int h = margin + bodyHeight + margin + buttonHeight + margin;

    MessageWindow window(w, h, yesNo ? IDNO : IDOK);
    window.SetTitle(charset::Utf8From1252(caption != nullptr ? caption : ""));
    if (symbol != nullptr)
        window.add(new MessageIcon(margin, margin, symbol));
    auto* body = new platform::StaticText(margin + iconSpace,
                                          margin + std::max(0, (bodyHeight - textHeight) / 2),
                                          textWidth + 1, textHeight);
    body->labelfont(platform::kWindowFont);
    body->labelsize(fontSize);
    body->prefixes = false;
    body->SetText(message);
    window.add(body);

    // The box is a dialog: its buttons' mnemonics work without Alt, Enter answers the first.
    window.set_modal();
    int x = (w - buttonsWidth) / 2;
    platform::PushButton* first = nullptr;
    for (int i = 0; i < buttonCount; ++i) {
        auto* button =
            new platform::PushButton(x, h - margin - buttonHeight, buttonWidth, buttonHeight);
        button->label(choices[i].label);
        button->labelsize(fontSize);
        button->callback(Answer, platform::CallbackData(static_cast<unsigned>(choices[i].answer)));
        button->isDefault = i == 0;
        window.add(button);
        if (first == nullptr)
            first = button;
        x += buttonWidth + buttonGap;
    }

    // Centred on the owner's window (not under the mouse), kept on its screen.
    int cx = 0, cy = 0;
    Fl_Widget* ownerWidget = platform::WidgetOf(owner);
    Fl_Window* ownerWindow = ownerWidget == nullptr                ? nullptr
                             : ownerWidget->as_window() != nullptr ? ownerWidget->as_window()
                                                                   : ownerWidget->window();
    int sx = 0, sy = 0, sw = 0, sh = 0;
    if (ownerWindow != nullptr && ownerWindow->shown()) {
        cx = ownerWindow->x() + ownerWindow->w() / 2;
        cy = ownerWindow->y() + ownerWindow->h() / 2;
        Fl::screen_work_area(sx, sy, sw, sh, cx, cy);
        window.ownerWindow = ownerWindow;
    } else {
        Fl::screen_work_area(sx, sy, sw, sh, 0);
        cx = sx + sw / 2;
        cy = sy + sh / 2;
    }
    window.position(std::clamp(cx - w / 2, sx, std::max(sx, sx + sw - w)),
                    std::clamp(cy - h / 2, sy, std::max(sy, sy + sh - h)));
    Fl_Widget* ownerFocus = Fl::focus();

    window.answer = yesNo ? IDNO : IDOK;
    window.show();
    if (first != nullptr)
        first->take_focus();
    OpenBoxes().push_back(
        {&window, {text != nullptr ? text : "", caption != nullptr ? caption : "", type}});
    while (window.shown() && !platform::QuitPosted()) Fl::wait();
    OpenBoxes().pop_back();
    window.hide();
    if (window.ownerWindow != nullptr)
        platform::GiveFocusBack(*window.ownerWindow, ownerFocus);
    return window.answer;
}

namespace platform {

void ObserveMessageBoxesForTesting(
    std::function<void(const char* text, const char* caption, unsigned type)> observer) {
    Observer() = std::move(observer);
}

bool ActiveMessageBox(TMessageBoxSeen& seen) {
    if (OpenBoxes().empty())
        return false;
    seen = OpenBoxes().back().seen;
    return true;
}

bool AnswerMessageBox(int idButton) {
    if (OpenBoxes().empty())
        return false;
    MessageWindow* window = OpenBoxes().back().window;
    for (int i = 0; i < window->children(); ++i) {
        Fl_Widget* child = window->child(i);
        if (child->callback() == Answer &&
            reinterpret_cast<fl_intptr_t>(child->user_data()) == idButton) {
            child->do_callback();
            return true;
        }
    }
    return false;
}

}  // namespace platform
