/*
 * Reads contacts, each with a name and a birthday where one is given, from vCard text. ReadVCards
 * drives the rest: it joins folded lines, splits each line into name, parameters and value,
 * decodes quoted-printable values, and gathers what it needs between BEGIN and END. Names go
 * through Unescaped or NameFromParts, birthdays through ReadBirthday. Most of the parsing works on
 * views into the joined text or a decoded value, so those strings must outlive the views. Lines
 * that cannot be read are skipped, so one bad line does not lose the card.
 */
#include "calendar/vcard.h"

#include <charconv>

#include "almanac/calendar.h"
#include "charset/ascii.h"
#include "charset/charset.h"

namespace calendar {
namespace {

// vCard's names and values of its own, in any case.
constexpr auto SameLetters = charset::SameIgnoringAsciiCase;

// The views point into the line that was parsed and own nothing. Parameters keep their written
// order, repeats included.
struct ContentLine {
    std::string_view name;  // without its group
    std::vector<std::pair<std::string_view, std::string_view>> parameters;
    std::string_view value;
};

// name *(";" param) ":" value; a parameter's quoted value may hold ':' and ';'.
bool ReadContentLine(std::string_view line, ContentLine& content) {
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    // Neither ';' nor ':' was found, so this is no content line; an empty line ends here too.
    if (at == line.size())
        return false;
    content.name = line.substr(0, at);
    // A group stands before the name with a dot: "item1.BDAY" is read as "BDAY".
    const std::size_t dot = content.name.rfind('.');
    if (dot != std::string_view::npos)
        content.name.remove_prefix(dot + 1);
    content.parameters.clear();
    // On each turn at stands on a ';', and when the loop ends on the ':' before the value.
    // "BDAY;VALUE=date:1980-05-17" gives one parameter, VALUE with "date", and the value
    // "1980-05-17".
    while (line[at] == ';') {
        const std::size_t start = ++at;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ';' && line[at] != ':'))) {
            if (line[at] == '"')
                quoted = !quoted;
            ++at;
        }
        // The line ended inside a parameter, for instance after a quote that was not closed, so
        // there is no value.
        if (at == line.size())
            return false;
        const std::string_view parameter = line.substr(start, at - start);
        const std::size_t equals = parameter.find('=');
        std::string_view value =
            equals == std::string_view::npos ? parameter : parameter.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // vCard 2.1 writes a type bare (;HOME): the name is then the value's.
        content.parameters.emplace_back(equals == std::string_view::npos
                                            ? std::string_view("TYPE")
                                            : parameter.substr(0, equals),
                                        value);
    }
    content.value = line.substr(at + 1);
    return true;
}

// The first parameter of that name wins. An absent parameter and one with an empty value both give
// an empty view.
std::string_view Parameter(const ContentLine& line, std::string_view name) {
    for (const auto& [key, value] : line.parameters) {
        if (SameLetters(key, name))
            return value;
    }
    return {};
}

bool Digits(std::string_view text, int& number) {
    if (text.empty())
        return false;
    // from_chars would take a minus sign, so "-5" is refused by the separate test for digits. By
    // then number may already have been written, so callers must not rely on it after false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether vCard 2.1's quoted-printable encoding is named, as ENCODING=QUOTED-PRINTABLE or bare.
bool IsQuotedPrintable(const ContentLine& line) {
    // ReadContentLine files a bare parameter under TYPE, which is why that name is tested as well.
    for (const auto& [key, value] : line.parameters) {
        if ((SameLetters(key, "ENCODING") || SameLetters(key, "TYPE")) &&
            SameLetters(value, "QUOTED-PRINTABLE")) {
            return true;
        }
    }
    return false;
}

// Gives -1 for a character that is no hex digit. Small letters are accepted too.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "=C3=84" as its bytes; an '=' that begins no pair of hex digits stays as it is. The text is
// UTF-8 when the bytes are, else the Windows code page's (ISO-8859-1 is part of it).
std::string QuotedPrintableDecoded(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The length test keeps both digits inside the value. Since high is -1 when it fails, the
        // low digit is looked at only when it exists.
        const int high = value[i] == '=' && i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
        if (low >= 0) {
            // "=C4" gives 12 * 16 + 4 = 196, a single byte. Alone it is not valid UTF-8, so the
            // text is then taken as Windows-1252 and becomes "Ä".
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return charset::IsValidUtf8(bytes) ? bytes : charset::Utf8From1252(bytes);
}

// The name of a structured N value (family; given; additional; prefixes; suffixes), in the
// order a name is written: "Matti Meikäläinen" from "Meikäläinen;Matti;;;".
std::string NameFromParts(std::string_view value) {
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // An escaped pair is kept whole, backslash included, so that "\;" does not split the name
        // and "\," does not become a space. Unescaped resolves it once the component is complete.
        if (value[i] == '\\' && i + 1 < value.size()) {
            part += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.push_back(Unescaped(part));
            part.clear();
        } else if (value[i] == ',') {
            part += ' ';  // a component may list several values
        } else {
            part += value[i];
        }
    }
    // No ';' follows the last component, so it is added after the loop.
    parts.push_back(Unescaped(part));
    // Missing components become empty and those past the fifth are dropped, so the indices below
    // are valid for any value.
    parts.resize(5);
    std::string name;
    // Prefixes, given, additional, family, suffixes: "Meikäläinen;Matti;;Dr;" becomes "Dr Matti
    // Meikäläinen".
    for (const std::size_t index : {3, 1, 2, 0, 4}) {
        const std::string& words = parts[index];
        // Blank components are left out, so they add no extra spaces.
        if (words.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (!name.empty())
            name += ' ';
        name += words;
    }
    return name;
}

}  // namespace

// Runs over the whole text before it is split, since a fold may fall anywhere, even inside a
// property's name: "BDA", a line break and " Y:" join to "BDAY:".
std::string Unfolded(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t lineEnd = 0;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            lineEnd = 2;
        else if (text[i] == '\n')
            lineEnd = 1;
        // A break with no blank after it, or at the very end of the text, is a real line end and
        // is copied.
        if (lineEnd != 0 && i + lineEnd < text.size() &&
            (text[i + lineEnd] == ' ' || text[i + lineEnd] == '\t')) {
            // This puts i on the blank, and the loop's own step passes it. A second blank belongs
            // to the text and stays.
            i += lineEnd;  // the break and the one blank that marks the fold
            continue;
        }
        joined += text[i];
    }
    return joined;
}

std::string Unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // The escaped character is consumed here, so it cannot begin another escape: two
            // backslashes and an 'n' give one backslash and an 'n', not a line break.
            const char next = value[++i];
            text += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            // A lone backslash at the end of the value is also kept as it is.
            text += value[i];
        }
    }
    return text;
}

// Accepts 1980-05-17, 19800517, --05-17 and --0517, with or without a time after 'T'. A year of 0
// in the result stands for no year, and date is written only when everything has been accepted.
bool ReadBirthday(std::string_view value, int omitYear, Birthday& date) {
    value = value.substr(0, value.find('T'));
    int year = 0;
    std::string_view monthDay;
    if (value.starts_with("--")) {
        monthDay = value.substr(2);
    } else if (value.size() == 10 && value[4] == '-' && value[7] == '-') {
        if (!Digits(value.substr(0, 4), year))
            return false;
        monthDay = value.substr(5);
    } else if (value.size() == 8) {
        if (!Digits(value.substr(0, 4), year))
            return false;
        monthDay = value.substr(4);
    } else {
        return false;
    }
    // Both ways of writing the month and day are brought to four digits: "05-17" becomes "0517".
    std::string compact(monthDay);
    if (compact.size() == 5 && compact[2] == '-')
        compact.erase(2, 1);
    int month = 0;
    int day = 0;
    if (compact.size() != 4 || !Digits(compact.substr(0, 2), month) ||
        !Digits(compact.substr(2), day) || !almanac::IsDateOfSomeYear(day, month)) {
        return false;
    }
    // Some address books write a placeholder year and name it in a parameter: 1604-05-17 with 1604
    // to omit gives year 0. This comes before the leap-day test, so the placeholder is not judged
    // as a real year.
    if (year == omitYear)
        year = 0;
    // A year in which that day does not fall (29.02. of a common year) is no birth date.
    if (year != 0 && day > almanac::DaysInMonth(year, month))
        return false;
    date = {year, month, day};
    return true;
}

// Contacts come in the order of their END lines; a card that has no END is not returned.
std::vector<Contact> ReadVCards(std::string_view text) {
    const std::string joined = Unfolded(text);
    std::vector<Contact> contacts;
    bool inCard = false;
    Contact contact;
    std::string nameFromParts;  // N's, for a card without FN
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        ContentLine content;
        if (!ReadContentLine(line, content))
            continue;
        // A quoted-printable value goes on past a line that ends with '=' (a soft line break).
        std::string decoded;
        // Done before the line's name is looked at, so that continuation lines are taken from rest
        // even outside a card and are not read as properties of their own.
        if (IsQuotedPrintable(content)) {
            std::string value(content.value);
            // Repeats while the joined value still ends with '='. "Meik=C3=" followed by "=A4l"
            // becomes "Meik=C3=A4l", so the two bytes of "ä" meet before decoding.
            while (value.ends_with('=') && !rest.empty()) {
                value.pop_back();
                const std::size_t next = rest.find('\n');
                std::string_view more = rest.substr(0, next);
                rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
                if (more.ends_with('\r'))
                    more.remove_suffix(1);
                value += more;
            }
            decoded = QuotedPrintableDecoded(value);
            // The value now points into decoded, which is declared outside this block so that it
            // lasts to the end of the turn.
            content.value = decoded;
        }
        // A BEGIN inside an open card starts afresh and drops what that card had gathered.
        if (SameLetters(content.name, "BEGIN") && SameLetters(content.value, "VCARD")) {
            inCard = true;
            contact = Contact();
            nameFromParts.clear();
        } else if (!inCard) {
            continue;
        } else if (SameLetters(content.name, "END") && SameLetters(content.value, "VCARD")) {
            // FN wins wherever it stands in the card, because the name from N is used only at the
            // end. A card with neither is still added, with an empty name.
            if (contact.name.empty())
                contact.name = nameFromParts;
            contacts.push_back(std::move(contact));
            // The contact has been moved from, so it is given a known empty state again.
            contact = Contact();
            inCard = false;
        } else if (SameLetters(content.name, "FN") && contact.name.empty()) {
            contact.name = Unescaped(content.value);
        } else if (SameLetters(content.name, "N") && nameFromParts.empty()) {
            // An N that yields no words leaves this empty, so a later N can still fill it.
            nameFromParts = NameFromParts(content.value);
        } else if (SameLetters(content.name, "BDAY") && !contact.hasBirthday) {
            // The first BDAY settles the matter, even when its date cannot be read. Its text is
            // kept in birthday in either case, and dateRead tells whether date holds anything.
            contact.hasBirthday = true;
            contact.birthday = std::string(content.value);
            int omitYear = -1;
            const std::string_view omit = Parameter(content, "X-APPLE-OMIT-YEAR");
            // Digits may have stored a number before refusing the text, so -1 is put back; no year
            // that ReadBirthday reads equals it.
            if (!omit.empty() && !Digits(omit, omitYear))
                omitYear = -1;
            // A birthday given as text ("kesällä") has no date to keep.
            contact.dateRead = !SameLetters(Parameter(content, "VALUE"), "text") &&
                               ReadBirthday(content.value, omitYear, contact.date);
        }
    }
    return contacts;
}

}  // namespace calendar
