// The vCard reader: birthdays in every form phones write, folds, escapes, quoted-printable names
// and the name of a card without FN.
#include "calendar/vcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A day is checked against its month and, where given, its year: 1981-02-29 is refused, but --0229
// is read, as some years have that day. A time after the date is ignored, and a date without a day
// is refused.
TEST(VCardTest, BirthdayValues) {
    struct Case {
        const char* value;
        // The year that stands for "no year given": with 1604 here, 1604-03-15 reads as year 0.
        // The other rows pass -1, which matches no year.
        int omitYear;
        bool read;
        int year, month, day;
    } cases[] = {
        {"1980-03-15", -1, true, 1980, 3, 15},
        {"19800315", -1, true, 1980, 3, 15},
        {"--0315", -1, true, 0, 3, 15},
        {"--03-15", -1, true, 0, 3, 15},
        {"1980-03-15T12:00:00Z", -1, true, 1980, 3, 15},
        {"1604-03-15", 1604, true, 0, 3, 15},
        {"--0229", -1, true, 0, 2, 29},
        {"1981-02-29", -1, false, 0, 0, 0},
        {"1980-02-30", -1, false, 0, 0, 0},
        {"--1301", -1, false, 0, 0, 0},
        {"--0300", -1, false, 0, 0, 0},
        {"1980-03", -1, false, 0, 0, 0},
        {"--03", -1, false, 0, 0, 0},
        {"198a-03-15", -1, false, 0, 0, 0},
        {"+980-03-15", -1, false, 0, 0, 0},
        {"", -1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        calendar::Birthday date;
        const bool read = calendar::ReadBirthday(c.value, c.omitYear, date);
        EXPECT_EQ(read, c.read) << c.value;
        // The zeros in the refused rows are only fillers: the date is compared only when the value
        // was read as expected.
        if (read && c.read) {
            EXPECT_EQ(date.year, c.year) << c.value;
            EXPECT_EQ(date.month, c.month) << c.value;
            EXPECT_EQ(date.day, c.day) << c.value;
        }
    }
}

TEST(VCardTest, FoldsAndEscapes) {
    // A fold is a line break, CR LF or a bare LF, and the one space or tab after it. The break
    // before N: has no blank behind it, so it stays.
    EXPECT_EQ(calendar::Unfolded("FN:Aa\r\n bb\n\tcc\r\nN:x"), "FN:Aabbcc\r\nN:x");
    // Only the first blank belongs to the fold; the second is part of the text.
    EXPECT_EQ(calendar::Unfolded("FN:Aa\r\n  bb"), "FN:Aa bb");
    EXPECT_EQ(calendar::Unescaped("a\\,b\\;c\\\\d\\ne\\Nf"), "a,b;c\\d\ne\nf");
    // A parameter's quoted value may hold ':' and ';'; the first FN counts.
    const std::vector<calendar::Contact> contacts = calendar::ReadVCards(
        "BEGIN:VCARD\nFN;X-NOTE=\"a:b;c\":Oikea\nFN:Toinen\nBDAY:--1224\nEND:VCARD\n"
        "FN:Kortin ulkopuolella\nBDAY:--0101\n");
    // The FN and BDAY after END:VCARD belong to no card and must not make a second contact.
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].name, "Oikea");
    EXPECT_TRUE(contacts[0].dateRead);
    EXPECT_EQ(contacts[0].date.day, 24);
}

TEST(VCardTest, QuotedPrintableNamesOfVersion21) {
    // Older phones write vCard 2.1: a name beyond ASCII quoted-printable, long ones broken with
    // a soft line break ('=' at the end), in UTF-8 or in the Windows code page.
    const std::vector<calendar::Contact> contacts = calendar::ReadVCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Virtanen;=C3=84iti\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=84iti=20Vir=\r\ntanen=3D=\r\n=C3=A4\r\n"
        "BDAY:19520822\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:J=E4rvi=\r\nnen\r\n"
        "BDAY:--0315\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Kaksi=3D yksi\r\nBDAY:--0101\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 3u);
    // Neither soft break is followed by a blank, so unfolding alone would not join these lines.
    // =20 gives the space and =3D a literal '='.
    EXPECT_EQ(contacts[0].name, "\xC3\x84iti Virtanen=\xC3\xA4");
    EXPECT_TRUE(contacts[0].dateRead);
    // The encoding is named here without ENCODING=, and the single byte E4 comes out as the two
    // UTF-8 bytes C3 A4.
    EXPECT_EQ(contacts[1].name, "J\xC3\xA4rvinen");
    EXPECT_TRUE(contacts[1].dateRead);
    // Without the encoding the '=' is the name's own.
    EXPECT_EQ(contacts[2].name, "Kaksi=3D yksi");
}

TEST(VCardTest, ACardWithoutFormattedNameIsNamedByItsParts) {
    // Older phones write only N: family; given; additional; prefixes; suffixes.
    const std::vector<calendar::Contact> contacts = calendar::ReadVCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Meik\xC3\xA4l\xC3\xA4inen;Matti;Juhani;;\r\n"
        "BDAY:19800315\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Virtanen\\, os. Pitk\xC3\xA4nen;Liisa;;Dr.;\r\n"
        "BDAY:--0101\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nBDAY:--0101\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sukunimi;Etu;;;\r\nFN:Oikea Nimi\r\n"
        "BDAY:--0101\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:=C3=84ij=C3=A4l=C3=A4;Maija\r\n"
        "BDAY:--0101\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 5u);
    EXPECT_EQ(contacts[0].name, "Matti Juhani Meik\xC3\xA4l\xC3\xA4inen");
    // The prefix goes first, the escaped comma stays inside the family name, and the empty
    // additional part leaves no double space.
    EXPECT_EQ(contacts[1].name, "Dr. Liisa Virtanen, os. Pitk\xC3\xA4nen");
    // A card with no name at all is still returned, so callers must expect an empty name.
    EXPECT_EQ(contacts[2].name, "");
    // FN wins even when N comes before it.
    EXPECT_EQ(contacts[3].name, "Oikea Nimi");
    // N may stop after the given name; the parts left out count as empty.
    EXPECT_EQ(contacts[4].name, "Maija \xC3\x84ij\xC3\xA4l\xC3\xA4");
}

}  // namespace
