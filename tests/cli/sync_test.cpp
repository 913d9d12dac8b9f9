// The parts of almiko-cli sync that need no server: its settings, the password command, which
// URLs it sends a password to, the server's listing, and when a server's event is up to date.
// The whole command runs against a real server in sync_server.py.
#include <gtest/gtest.h>
#include <unistd.h>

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
        {"https://dav.example.org/cal/?x=1", "", false, {}},
        {"https://dav.example.org/cal/#x", "", false, {}},
        {"https://dav.example.org/c%zzal/", "", false, {}},
        {"https://dav.example.org/%7Eme/cal", "", true, {3}},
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
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].url, "https://dav.example.org/cal/c.ics");
    EXPECT_EQ(resources[0].etag, "\"7\"");
    // The ETag that would end a header is still an event's (it can be deleted), as one line that
    // is never matched.
    EXPECT_EQ(resources[1].url, "https://dav.example.org/cal/d.ics");
    EXPECT_EQ(resources[1].etag, "\"8\"  X-Muu: 1");
    EXPECT_FALSE(calendar::IsStrongEtag(resources[1].etag));

    // The answer is data: an entity that names a file is not read into it.
    const std::string entity = R"(<?xml version="1.0"?>
<!DOCTYPE d:multistatus [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
<d:response><d:href>/cal/e.ics</d:href><d:propstat><d:prop><d:getetag>"9"</d:getetag>
<c:calendar-data>E&e;E</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>
</d:propstat></d:response></d:multistatus>)";
    resources.clear();
    EXPECT_FALSE(
        calendar::ParseMultistatus(entity, "https://dav.example.org/cal/", resources, problem));
    EXPECT_EQ(problem, "DTD");

    for (const char* wrong : {"", "<html><body>Kirjaudu</body></html>", "<multistatus/>",
                              "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                              "<d:multistatus xmlns:d=\"DAV:\">&e;</d:multistatus>"}) {
        resources.clear();
        const bool parsed =
            calendar::ParseMultistatus(wrong, "https://dav.example.org/cal/", resources, problem);
        EXPECT_TRUE(!parsed || resources.empty()) << wrong;
    }
}

// A multistatus of one response per href, each an event with its own ETag and data.
std::string Listing(const std::vector<std::string>& hrefs, const std::string& data = "D") {
    std::string xml = R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" )"
                      R"(xmlns:c="urn:ietf:params:xml:ns:caldav">)";
    int etag = 0;
    for (const std::string& href : hrefs) {
        xml += "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>\"" +
               std::to_string(++etag) + "\"</d:getetag><c:calendar-data>" + data +
               "</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
               "</d:response>";
    }
    return xml + "</d:multistatus>";
}

TEST(CalDavTest, AnAnswerWithADocumentTypeIsRefusedUnread) {
    // One entity used over and over: a small answer that would grow to gigabytes.
    std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE d:multistatus [<!ENTITY a ")" +
                       std::string(100000, 'x') + R"(">]>)";
    bomb += Listing({"/cal/a.ics"}, "BEGIN:VCALENDAR" + std::string() + "&a;&a;&a;&a;&a;");
    const std::string bare =
        R"(<?xml version="1.0"?><!DOCTYPE d:multistatus>)" + Listing({"a.ics"});
    const std::string external =
        R"(<?xml version="1.0"?><!DOCTYPE d:multistatus SYSTEM "http://127.0.0.1:1/x.dtd">)" +
        Listing({"a.ics"});
    for (const std::string& answer : {bomb, bare, external}) {
        std::vector<calendar::RemoteResource> resources;
        std::string problem;
        EXPECT_FALSE(
            calendar::ParseMultistatus(answer, "https://dav.example.org/cal/", resources, problem))
            << answer.substr(0, 80);
        EXPECT_EQ(problem, "DTD");
        EXPECT_TRUE(resources.empty());
        std::vector<calendar::DavCollection> found;
        EXPECT_FALSE(
            calendar::ParsePropfind(answer, "https://dav.example.org/cal/", found, problem));
    }
    // Without one, the same listing is taken.
    std::vector<calendar::RemoteResource> resources;
    std::string problem;
    EXPECT_TRUE(calendar::ParseMultistatus(Listing({"a.ics"}), "https://dav.example.org/cal/",
                                           resources, problem));
    EXPECT_EQ(resources.size(), 1u);
}

TEST(CalDavTest, ACalendarObjectIsBoundedBeforeItIsRead) {
    const std::string line(calendar::kMaxObjectLine, 'x');
    struct Case {
        std::string data;
        bool taken;
    } cases[] = {
        {line, true},
        {line + "y", false},
        {line + "\r\n" + line + "\n" + line, true},
        {line + "\n" + line + "yy\n", false},
        {std::string(calendar::kMaxObjectBytes / 2, '\n') +
             std::string(calendar::kMaxObjectBytes / 2, '\n'),
         true},
        {std::string(calendar::kMaxObjectBytes + 1, '\n'), false},
    };
    for (const Case& c : cases) {
        std::vector<calendar::RemoteResource> resources;
        std::string problem;
        ASSERT_TRUE(calendar::ParseMultistatus(Listing({"a.ics"}, c.data),
                                               "https://dav.example.org/cal/", resources, problem));
        EXPECT_EQ(resources.size(), c.taken ? 1u : 0u) << c.data.size();
    }
}

TEST(CalDavTest, OnlyTheCollectionsMembersHoweverSpelt) {
    const std::string base = "http://127.0.0.1:5232/cal/";
    struct Case {
        const char* href;
        bool member;
    } cases[] = {
        {"/cal/a.ics", true},
        {"a.ics", true},
        {"/cal/./a.ics", true},
        {"/cal/%61.ics", true},
        {"/other/../cal/a.ics", true},
        {"/%63al/a.ics", true},
        {"HTTP://127.0.0.1:5232/cal/a.ics", true},
        {"http://127.1:5232/cal/a.ics", true},
        {"/cal/", false},
        {"/cal", false},
        {"/cal/.", false},
        {"/cal/%2e", false},
        {"/cal//", false},
        {"/cal/#r", false},
        {"/cal/a.ics#r", false},
        {"/cal/?x=../..", false},
        {"/cal/a.ics?x=../..", false},
        {"/cal/%2e%2e/other/e.ics", false},
        {"/cal/%2E%2E/other/e.ics", false},
        {"/cal/..%2fother%2fe.ics", false},
        {"/cal/%2E%2E%2Fother%2Fe.ics", false},
        {"/cal/a%2fb.ics", false},
        {"/cal/a%00.ics", false},
        {"/cal/a%zz.ics", false},
        {"/cal/a%2", false},
        {"/cal/sub/a.ics", false},
        {"/cal/sub/", false},
        {"/calendar/a.ics", false},
        {"/other/a.ics", false},
        {"http://127.0.0.1:5233/cal/a.ics", false},
        {"https://127.0.0.1:5232/cal/a.ics", false},
        {"http://me@127.0.0.1:5232/cal/a.ics", false},
    };
    for (const Case& c : cases) {
        std::vector<calendar::RemoteResource> resources;
        std::string problem;
        ASSERT_TRUE(calendar::ParseMultistatus(Listing({c.href}), base, resources, problem));
        EXPECT_EQ(resources.size(), c.member ? 1u : 0u) << c.href;
    }
    // The configured URL spelt otherwise than the server's hrefs: still the same collection.
    for (const char* configured :
         {"HTTP://127.0.0.1:80/almiko%40koti/./cal/", "http://127.1/almiko@koti/cal",
          "http://LOCALHOST/almiko%40koti/cal/", "http://localhost/x/../almiko@koti/cal/"}) {
        const std::string host = std::string(configured).find("ocal") != std::string::npos ||
                                         std::string(configured).find("OCAL") != std::string::npos
                                     ? "localhost"
                                     : "127.0.0.1";
        EXPECT_TRUE(
            calendar::IsCollectionMember(configured, "http://" + host + "/almiko@koti/cal/e.ics"))
            << configured;
        EXPECT_FALSE(
            calendar::IsCollectionMember(configured, "http://" + host + "/almiko@koti/cal/"))
            << configured;
    }
    EXPECT_EQ(calendar::NormalizedUrl("HTTPS://Dav.Example.ORG:443/a%40b/%7Ex/./y/../c d"),
              "");  // a blank is no URL
    EXPECT_EQ(calendar::NormalizedUrl("HTTPS://Dav.Example.ORG:443/a%40b/%7Ex/./y/../c%20d"),
              "https://dav.example.org/a%40b/~x/c%20d");
    EXPECT_EQ(calendar::NormalizedUrl("http://h:8080/a/b/.."), "http://h:8080/a/");
}

TEST(CalDavTest, NoRequestStartsOnceTheRunsTimeIsUp) {
    // Port 1 of the loopback address takes no connection: a request made would say so.
    calendar::CalDavClient client("http://127.0.0.1:1/cal/", "me", "pw", 60);
    std::vector<calendar::RemoteResource> events;
    EXPECT_EQ(client.ListEvents(events).outcome, calendar::CalDavOutcome::NoConnection);
    client.EndRunAt(std::chrono::steady_clock::now());
    EXPECT_EQ(client.ListEvents(events).outcome, calendar::CalDavOutcome::RunTooLong);
    EXPECT_EQ(client.Put(client.MemberUrl("a.ics"), "X", "").outcome,
              calendar::CalDavOutcome::RunTooLong);
    // Nor is anything written outside the collection, whatever the time.
    client.EndRunAt(std::chrono::steady_clock::now() + std::chrono::hours(1));
    for (const char* url : {"http://127.0.0.1:1/cal/", "http://127.0.0.1:1/cal/#r",
                            "http://127.0.0.1:1/cal/%2e%2e/x.ics", "http://127.0.0.1:1/x.ics"}) {
        const calendar::CalDavResult result = client.Delete(url, "\"1\"");
        EXPECT_EQ(result.outcome, calendar::CalDavOutcome::BadAnswer) << url;
        EXPECT_FALSE(calendar::IsPassingFailure(result)) << url;
    }
}

TEST(CalDavTest, OnlyStrongEtagsAreMatched) {
    struct Case {
        const char* etag;
        bool strong;
    } cases[] = {
        {"\"1\"", true},     {"\"abc-123/x\"", true}, {"\"\"", true},
        {"W/\"1\"", false},  {"w/\"1\"", false},      {"1", false},
        {"\"1", false},      {"\"a b\"", false},      {"\"a\tb\"", false},
        {"\"a\"b\"", false}, {"\"\xC3\xA4\"", true},  {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar::IsStrongEtag(c.etag), c.strong) << c.etag;
}

TEST(CalDavTest, PropfindDescribesCalendarsAndWhereToFindThem) {
    const std::string answer = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <response><href>/me/</href><propstat><prop>
  <resourcetype><collection/><principal/></resourcetype>
  <current-user-principal><href>/me/</href></current-user-principal>
  <C:calendar-home-set><href>/me/</href><href>https://other.example.org/h/</href></C:calendar-home-set>
 </prop><status>HTTP/1.1 200 OK</status></propstat>
 <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>
 <response><href>/me/work/</href><propstat><prop>
  <resourcetype><collection/><C:calendar/></resourcetype><displayname> Työ </displayname>
  <C:supported-calendar-component-set><C:comp name="VEVENT"/><C:comp name="VTODO"/>
  </C:supported-calendar-component-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/me/tasks/</href><propstat><prop>
  <resourcetype><collection/><C:calendar/></resourcetype>
  <C:supported-calendar-component-set><C:comp name="VTODO"/></C:supported-calendar-component-set>
 </prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/me/any/</href><propstat><prop>
  <resourcetype><collection/><C:calendar/></resourcetype>
 </prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/me/book/</href><propstat><prop>
  <resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat>
 </response>
</multistatus>)";
    std::vector<calendar::DavCollection> found;
    std::string problem;
    ASSERT_TRUE(calendar::ParsePropfind(answer, "https://dav.example.org/me/", found, problem));
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].url, "https://dav.example.org/me/");
    EXPECT_EQ(found[0].principal, "https://dav.example.org/me/");
    EXPECT_EQ(found[0].homes, (std::vector<std::string>{"https://dav.example.org/me/",
                                                        "https://other.example.org/h/"}));
    EXPECT_TRUE(found[0].collection);
    EXPECT_FALSE(found[0].calendar);
    EXPECT_EQ(found[1].name, "Työ");
    EXPECT_TRUE(found[1].calendar && found[1].takesEvents);
    EXPECT_TRUE(found[2].calendar);
    EXPECT_FALSE(found[2].takesEvents);
    EXPECT_TRUE(found[3].calendar && found[3].takesEvents);  // no set: every component
    EXPECT_TRUE(found[4].collection);
    EXPECT_FALSE(found[4].calendar || found[4].takesEvents);
}

TEST(SyncSettingsTest, CertificatesAndTheHomeFolder) {
    EXPECT_EQ(calendar::WithHomeFolder("~/.almiko-salasana", "/home/me"),
              "/home/me/.almiko-salasana");
    EXPECT_EQ(calendar::WithHomeFolder("~", "/home/me"), "/home/me");
    EXPECT_EQ(calendar::WithHomeFolder("~me/x", "/home/me"), "~me/x");
    EXPECT_EQ(calendar::WithHomeFolder("a~/x", "/home/me"), "a~/x");
    EXPECT_EQ(calendar::WithHomeFolder("~/x", ""), "~/x");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("almiko-ca-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "ca.pem") << "-----BEGIN CERTIFICATE-----\n"; }
    std::string path, problem;
    EXPECT_TRUE(calendar::ReadCertificatesFile("", folder, path, problem));
    EXPECT_EQ(path, "");
    EXPECT_TRUE(calendar::ReadCertificatesFile("~/ca.pem", folder, path, problem)) << problem;
    EXPECT_EQ(path, (folder / "ca.pem").string());
    EXPECT_TRUE(calendar::ReadCertificatesFile((folder / "ca.pem").string(), "", path, problem));
    for (const std::string& wrong :
         {std::string("ca.pem"), (folder / "none.pem").string(), folder.string()}) {
        problem.clear();
        EXPECT_FALSE(calendar::ReadCertificatesFile(wrong, folder, path, problem)) << wrong;
        EXPECT_NE(problem.find("Varmenteet"), std::string::npos) << problem;
    }
    std::filesystem::remove_all(folder);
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
