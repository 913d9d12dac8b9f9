// The two things import takes from a contacts file: each contact's formatted name (FN, or for a
// card without one the name its parts N give) and birthday (BDAY), in the vCard 2.1, 3.0 and 4.0
// forms that phones and mail programs export. Only the content-line rules those two need: folded
// lines joined, the group prefix and the parameters read, vCard 2.1's quoted-printable values
// decoded, the value's escapes undone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calendar {

struct Birthday {
    int year = 0;  // 0 when the card gives none
    int month = 0;
    int day = 0;
};

struct Contact {
    std::string name;      // FN (else N's parts), unescaped (UTF-8 as the file has it)
    std::string birthday;  // BDAY's value as written, empty when there is none
    bool hasBirthday = false;
    Birthday date;  // valid when ReadBirthday took the value
    bool dateRead = false;
};

// The contacts between BEGIN:VCARD and END:VCARD, in file order.
std::vector<Contact> ReadVCards(std::string_view text);

// A BDAY value: 1980-03-15, 19800315, --0315, --03-15, with a time after 'T' ignored; a year of
// omitYear (Apple's X-APPLE-OMIT-YEAR) counts as none. False for anything else (a text, a month
// alone, a day no calendar has).
bool ReadBirthday(std::string_view value, int omitYear, Birthday& date);

// Joins folded lines: a line break (CR LF or LF) followed by one blank or tab is removed with it.
std::string Unfolded(std::string_view text);

// A text value with its escapes undone: \n and \N a line break, \, \; \\ the character.
std::string Unescaped(std::string_view value);

}  // namespace calendar
