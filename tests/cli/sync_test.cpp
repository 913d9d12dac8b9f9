// The parts of almiko-cli sync that need no server: its settings, the password command, which
// URLs it sends a password to, the server's listing, and when a server's event is up to date.
// The whole command runs against a real server in sync_server.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/caldav.h"
#include "calendar/sync_events.h"
#include "calendar/sync_settings.h"
#include "files/test_seams.h"
#include "tests/cli/day_folder.h"

namespace {

TEST(SyncSettingsTest, CommandWordsWithoutAShell) {
    struct Case {
        const char* command;
        bool split;
        std::vector<std::string> words;
    } cases[] = {
        {"pass show almiko", true, {"pass", "show", "almiko"}},
        {"  secret-tool\tlookup  palvelu  almiko ",
         true,
         {"secret-tool", "lookup", "palvelu", "almiko"}},
        {"cat '/home/a b/salasana'", true, {"cat", "/home/a b/salasana"}},
        {"echo \"a \\\"b\\\" $HOME\"", true, {"echo", "a \"b\" $HOME"}},
        {"echo a\\ b ''", true, {"echo", "a b", ""}},
        {"echo 'a\\b'", true, {"echo", "a\\b"}},
        {"pass show; rm -rf ~", true, {"pass", "show;", "rm", "-rf", "~"}},
        {"pass show almiko  # oma", true, {"pass", "show", "almiko"}},
        {"echo a#b $(id) `id` *", true, {"echo", "a#b", "$(id)", "`id`", "*"}},
        {"echo 'open", false, {}},
        {"echo \"open", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        EXPECT_EQ(calendar::SplitCommandWords(c.command, words), c.split) << c.command;
        if (c.split) {
            EXPECT_EQ(words, c.words) << c.command;
        }
    }
}

TEST(SyncSettingsTest, PasswordIsTheFirstLineOfTheCommandsOutput) {
    std::string password, problem;
    EXPECT_TRUE(
        calendar::RunPasswordCommand("printf 'salainen sana\\r\\ntoinen\\n'", password, problem))
        << problem;
    EXPECT_EQ(password, "salainen sana");
    password.clear();
    // Failing, silent or missing commands give no password, and the message never holds one.
    for (const char* command : {"sh -c 'echo vuotaa; exit 3'", "true", "printf '\\n'",
                                "/no/such/program", "echo 'open"}) {
        problem.clear();
        EXPECT_FALSE(calendar::RunPasswordCommand(command, password, problem)) << command;
        EXPECT_EQ(password, "") << command;
        EXPECT_FALSE(problem.empty()) << command;
        EXPECT_EQ(problem.find("vuotaa"), std::string::npos) << problem;
    }
}

TEST(SyncSettingsTest, OnlySafeUrlsAndKnownFiles) {
    struct Case {
        const char* url;
        const char* files;
        bool taken;
        std::vector<std::size_t> indices;  // into the day-file table
    } cases[] = {
        {"https://dav.example.org/cal/", "", true, {3}},
        {"https://dav.example.org/cal/", "MUI,SYN", true, {2, 3}},
        {"https://dav.example.org/cal/", " syn , almiko.mui ,", true, {2, 3}},
        {"https://dav.example.org/cal/", "NIM,HIS,SYN,MUI,SAN", true, {0, 1, 2, 3, 4}},
        {"https://dav.example.org/cal/", "MUI,XYZ", false, {}},
        {"https://dav.example.org/cal/", ",", false, {}},
        {"http://127.0.0.1:5232/a/", "", true, {3}},
        {"http://127.5.0.1/a/", "", true, {3}},
        {"http://localhost/a/", "", true, {3}},
        {"http://LOCALHOST:8080/a/", "", true, {3}},
        {"http://[::1]:5232/a/", "", true, {3}},
        {"http://dav.example.org/cal/", "", false, {}},
        {"http://127.0.0.1.example.org/cal/", "", false, {}},
        {"http://localhost.example.org/cal/", "", false, {}},
        {"http://128.0.0.1/cal/", "", false, {}},
        {"ftp://dav.example.org/cal/", "", false, {}},
        {"dav.example.org/cal/", "", false, {}},
        {"", "", false, {}},
    };
    for (const Case& c : cases) {
        calendar::CalendarSettings settings;
        std::string problem;
        EXPECT_EQ(calendar::CheckCalendarSettings(c.url, "me", "pass show almiko", c.files,
                                                  settings, problem),
                  c.taken)
            << c.url << " " << c.files;
        if (c.taken) {
            EXPECT_EQ(settings.files, c.indices) << c.files;
        } else {
            EXPECT_FALSE(problem.empty()) << c.url;
        }
    }
    calendar::CalendarSettings settings;
    std::string problem;
    EXPECT_FALSE(calendar::CheckCalendarSettings("https://a/", "", "pass", "", settings, problem));
    EXPECT_NE(problem.find("Kayttaja"), std::string::npos);
    EXPECT_FALSE(calendar::CheckCalendarSettings("https://a/", "me", "", "", settings, problem));
    EXPECT_NE(problem.find("Salasanakomento"), std::string::npos);
    // A password written into the URL would be kept in the settings file and shown in messages:
    // refused, and the refusal does not repeat it.
    for (const char* url :
         {"https://me:salainen@dav.example.org/cal/", "http://me:salainen@localhost/cal/",
          "http://me:salainen@dav.example.org/cal/", "https://:salainen@a/"}) {
        problem.clear();
        EXPECT_FALSE(calendar::CheckCalendarSettings(url, "me", "pass", "", settings, problem))
            << url;
        EXPECT_NE(problem.find("Salasanakomento"), std::string::npos) << problem;
        EXPECT_EQ(problem.find("salainen"), std::string::npos) << problem;
    }
    EXPECT_TRUE(calendar::CheckCalendarSettings("https://me@dav.example.org/cal/", "me", "pass", "",
                                                settings, problem))
        << problem;
}

TEST(CalDavTest, MultistatusGivesTheCollectionsOwnEvents) {
    const std::string answer = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <response><href>/cal/a.ics</href>
  <propstat><prop><getetag>"1"</getetag><C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>b%20c.ics</href>
  <propstat><prop><getetag>"2"</getetag><C:calendar-data>B</C:calendar-data></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>https://elsewhere.example.org/cal/x.ics</href>
  <propstat><prop><getetag>"3"</getetag><C:calendar-data>X</C:calendar-data></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/other/y.ics</href>
  <propstat><prop><getetag>"4"</getetag><C:calendar-data>Y</C:calendar-data></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/cal/</href>
  <propstat><prop><getetag>"5"</getetag><C:calendar-data>Z</C:calendar-data></prop>
  <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/cal/gone.ics</href>
  <propstat><prop><getetag>"6"</getetag><C:calendar-data>G</C:calendar-data></prop>
  <status>HTTP/1.1 404 Not Found</status></propstat></response>
</multistatus>)";
    std::vector<calendar::RemoteResource> resources;
    std::string problem;
    ASSERT_TRUE(
        calendar::ParseMultistatus(answer, "https://dav.example.org/cal/", resources, problem));
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].url, "https://dav.example.org/cal/a.ics");
    EXPECT_EQ(resources[0].etag, "\"1\"");
    EXPECT_EQ(resources[0].data, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
    EXPECT_EQ(resources[1].url, "https://dav.example.org/cal/b%20c.ics");

    // An answer laid out on lines of its own gives the same href and ETag; an ETag that would
    // end the If-Match header and begin another makes no event of it.
    const std::string laidOut = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
  <d:response>
    <d:href>
      /cal/c.ics
    </d:href>
    <d:propstat>
      <d:prop>
        <d:getetag>
          "7"
        </d:getetag>
        <c:calendar-data>C</c:calendar-data>
      </d:prop>
      <d:status>HTTP/1.1 200 OK</d:status>
    </d:propstat>
  </d:response>
  <d:response><d:href>/cal/d.ics</d:href><d:propstat><d:prop>
    <d:getetag>"8"&#13;&#10;X-Muu: 1</d:getetag><c:calendar-data>D</c:calendar-data>
  </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";
    resources.clear();
    ASSERT_TRUE(
        calendar::ParseMultistatus(laidOut, "https://dav.example.org/cal/", resources, problem));
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].url, "https://dav.example.org/cal/c.ics");
    EXPECT_EQ(resources[0].etag, "\"7\"");

    // The answer is data: an entity that names a file is not read into it.
    const std::string entity = R"(<?xml version="1.0"?>
<!DOCTYPE d:multistatus [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
<d:response><d:href>/cal/e.ics</d:href><d:propstat><d:prop><d:getetag>"9"</d:getetag>
<c:calendar-data>E&e;E</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>
</d:propstat></d:response></d:multistatus>)";
    resources.clear();
    if (calendar::ParseMultistatus(entity, "https://dav.example.org/cal/", resources, problem)) {
        for (const calendar::RemoteResource& resource : resources)
            EXPECT_EQ(resource.data.find("root"), std::string::npos) << resource.data;
    }

    for (const char* wrong : {"", "<html><body>Kirjaudu</body></html>", "<multistatus/>",
                              "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                              "<d:multistatus xmlns:d=\"DAV:\">&e;</d:multistatus>"}) {
        resources.clear();
        const bool parsed =
            calendar::ParseMultistatus(wrong, "https://dav.example.org/cal/", resources, problem);
        EXPECT_TRUE(!parsed || resources.empty()) << wrong;
    }
}

class SyncEventsTest : public DayFolderTest {};

icalcomponent* ServerCopy(const calendar::EntryEvent& event, const char* change = nullptr,
                          const char* to = nullptr) {
    std::string text = calendar::CalendarObject(event);
    if (change != nullptr)
        text.replace(text.find(change), std::string(change).size(), to);
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    // A start moved is a whole day moved: the end follows it.
    if (calendar != nullptr && change != nullptr &&
        std::string_view(change).starts_with("DTSTART")) {
        icalcomponent* vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
        icaltimetype end = icalcomponent_get_dtstart(vevent);
        icaltime_adjust(&end, 1, 0, 0, 0);
        icalcomponent_set_dtend(vevent, end);
    }
    return calendar;
}

TEST_F(SyncEventsTest, AServersCopyIsUpToDateWhenItShowsTheSameDays) {
    Write("ALMIKO.MUI",
          " 24.12.0000  Joulu\r\n 06.12.1917  Itsen\xE4isyys\r\n 00.00.VVV1  Palaveri\r\n"
          " 00.00.KK31  Kuun loppu\r\n 00.00.0000  Ei p\xE4iv\xE4\xE4\r\n");
    std::ostringstream err;
    const std::size_t reminders[] = {3};
    const calendar::DayFileRead read = calendar::ReadDayFileEvents({".", reminders, 2027, ""}, err);
    const std::vector<calendar::EntryEvent>& events = read.events;
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.unreadable, "");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NE(err.str().find("ALMIKO.MUI: 1 merkintää"), std::string::npos) << err.str();
    struct Case {
        std::size_t event;
        const char* change;
        const char* to;
        bool same;
    } cases[] = {
        {0, nullptr, nullptr, true},
        // A yearly entry without a year: begun in an earlier year is the same.
        {0, "DTSTART;VALUE=DATE:20271224", "DTSTART;VALUE=DATE:20241224", true},
        {0, "DTSTART;VALUE=DATE:20271224", "DTSTART;VALUE=DATE:20281224", false},
        {0, "DTSTART;VALUE=DATE:20271224", "DTSTART;VALUE=DATE:20271225", false},
        {0, "SUMMARY:Joulu", "SUMMARY:Joulu!", false},
        {0, "CATEGORIES:Muista", "CATEGORIES:Muu", false},
        {0, "TRANSPARENT", "OPAQUE", false},
        {0, "RRULE:FREQ=YEARLY", "RRULE:FREQ=YEARLY;COUNT=2", false},
        {0, "X-ALMIKO-ENTRY:", "X-ALMIKO-ENTRY:0", false},
        {0, "DTEND;VALUE=DATE:20271225", "DTEND;VALUE=DATE:20271226", false},
        // An entry with its own year starts in it.
        {1, "DTSTART;VALUE=DATE:19171206", "DTSTART;VALUE=DATE:19161206", false},
        // Weekly and monthly: an earlier start on the same weekday or day.
        {2, "DTSTART;VALUE=DATE:20270104", "DTSTART;VALUE=DATE:20260105", true},
        {2, "DTSTART;VALUE=DATE:20270104", "DTSTART;VALUE=DATE:20260106", false},
        {3, "DTSTART;VALUE=DATE:20270131", "DTSTART;VALUE=DATE:20261231", true},
        {3, "DTSTART;VALUE=DATE:20270131", "DTSTART;VALUE=DATE:20261230", false},
    };
    for (const Case& c : cases) {
        icalcomponent* calendar = ServerCopy(events[c.event], c.change, c.to);
        ASSERT_NE(calendar, nullptr);
        icalcomponent* vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
        EXPECT_TRUE(calendar::IsAlmikoEvent(vevent));
        EXPECT_EQ(calendar::ShowsSame(vevent, events[c.event]), c.same)
            << c.event << " " << (c.change ? c.change : "") << " -> " << (c.to ? c.to : "");
        icalcomponent_free(calendar);
    }
}

TEST_F(SyncEventsTest, AFileThatIsThereButCannotBeReadIsNamed) {
    // Whatever stands in the birthdays' place, their events are unknown and must not look gone.
    Write("ALMIKO.MUI", " 24.12.0000  Joulu\r\n");
    struct Case {
        const char* what;
        void (*make)();
        const char* why;  // part of the reason given; null: read, or missing
    } cases[] = {
        {"folder", [] { std::filesystem::create_directory("ALMIKO.SYN"); }, "tavallinen"},
        {"dangling link", [] { std::filesystem::create_symlink("EIOLE.SYN", "ALMIKO.SYN"); },
         "linkki"},
        {"UTF-16",
         [] {
             std::ofstream("ALMIKO.SYN", std::ios::binary)
                 << std::string("\xFF\xFE 0\0001\0.\0", 8);
         },
         "UTF-16"},
        {"UTF-16 without a mark",
         [] {
             std::ofstream("ALMIKO.SYN", std::ios::binary) << std::string(
                 " \0"
                 "2\0"
                 "4\0"
                 ".\0",
                 8);
         },
         "UTF-16"},
        {"missing", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("ALMIKO.SYN");
        c.make();
        std::ostringstream err;
        const std::size_t both[] = {2, 3};
        const calendar::DayFileRead read = calendar::ReadDayFileEvents({".", both, 2027, ""}, err);
        EXPECT_TRUE(read.found) << c.what;
        EXPECT_EQ(read.events.size(), 1u) << c.what;
        if (c.why != nullptr) {
            EXPECT_EQ(read.unreadable, "ALMIKO.SYN") << c.what;
            EXPECT_NE(read.why.find(c.why), std::string::npos) << c.what << ": " << read.why;
            EXPECT_TRUE(read.missing.empty()) << c.what;
        } else {
            EXPECT_EQ(read.unreadable, "") << c.what;
            EXPECT_EQ(read.missing, std::vector<std::size_t>{2}) << c.what;
        }
    }
}

TEST_F(SyncEventsTest, TheAlmanacsOwnLinesStayOutWhenTheSamplesAreGiven) {
    // The sample in its own encoding and line ends, the user's copy as the first start writes it.
    std::filesystem::create_directory("naytteet");
    std::ofstream("naytteet/ALMIKO.SYN", std::ios::binary)
        << " 01.01.1900  Tunnettu Henkil\xF6\r\n 02.02.1950  Toinen\r\n";
    Write("ALMIKO.SYN",
          " 01.01.1900  Tunnettu Henkil\xC3\xB6\n 05.05.1980  Mummo\n 02.02.1950  Toinen\n");
    Write("ALMIKO.MUI", " 02.02.1950  Toinen\r\n");
    std::ostringstream err;
    const std::size_t both[] = {2, 3};
    const calendar::DayFileRead own =
        calendar::ReadDayFileEvents({".", both, 2027, "naytteet"}, err);
    std::vector<std::string> summaries;
    for (const calendar::EntryEvent& event : own.events) summaries.push_back(event.summary);
    // The reminders are the user's own whatever they hold.
    EXPECT_EQ(summaries, (std::vector<std::string>{"Mummo (1980)", "Toinen (1950)"}));
    const calendar::DayFileRead all = calendar::ReadDayFileEvents({".", both, 2027, ""}, err);
    ASSERT_EQ(all.events.size(), 4u);
    // The user's line has the same UID either way.
    EXPECT_EQ(all.events[1].uid, own.events[0].uid);
    EXPECT_EQ(all.events[1].lineNumber, 2);
}

TEST_F(SyncEventsTest, AFileThatChangesWhileItIsReadIsReadAgain) {
    // An editor rewrites the file in place each time a read has ended, as often as asked.
    int rewrites = 0;
    files::testing::SetStepHookForTesting([&rewrites](std::string_view step) {
        if (step == "day file read" && rewrites > 0) {
            --rewrites;
            std::ofstream("ALMIKO.MUI", std::ios::binary | std::ios::trunc)
                << " 24.12.0000  Joulu\r\n 01.05.0000  Vappu" << std::string(rewrites, '!')
                << "\r\n";
        }
    });
    const std::size_t reminders[] = {3};
    std::ostringstream err;
    Write("ALMIKO.MUI", " 24.12.0000  Joulu\r\n");
    rewrites = 2;
    calendar::DayFileRead read = calendar::ReadDayFileEvents({".", reminders, 2027, ""}, err);
    EXPECT_EQ(read.unreadable, "");
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[1].summary, "Vappu");
    // Rewritten at every read: not known, so the run stops.
    rewrites = 100;
    read = calendar::ReadDayFileEvents({".", reminders, 2027, ""}, err);
    EXPECT_EQ(read.unreadable, "ALMIKO.MUI");
    EXPECT_NE(read.why.find("muuttui"), std::string::npos) << read.why;
    files::testing::SetStepHookForTesting({});
}

}  // namespace
