#include "platform/widgets/input_field.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "charset/charset.h"

namespace platform {

InputField::InputField(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

int InputField::InsertFiltered(const char* utf8, int length, int deleteBefore) {
    std::string accepted;
    bool refused = false;
    const auto take = [&](char32_t codePoint) {
        const int byte =
            codePoint == charset::Utf8Decoder::kMalformed ? -1 : charset::ByteFor1252(codePoint);
        // Control characters (line breaks of pasted text among them) have no place in a
        // one-line field; nor has a character that the program's texts cannot hold. The rule is
        // the one almiko-cli applies to a typed argument.
        if (byte < 0 || !charset::IsTextCharacter1252(static_cast<unsigned char>(byte))) {
            refused = true;
            return;
        }
        const char one =
            upperCase ? charset::Upper1252(static_cast<char>(byte)) : static_cast<char>(byte);
        accepted += charset::Utf8From1252(std::string_view(&one, 1));
    };
    charset::Utf8Decoder decoder;
    decoder.Feed(std::string_view(utf8, static_cast<std::size_t>(std::max(0, length))), take);
    decoder.Finish(take);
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

}  // namespace platform
