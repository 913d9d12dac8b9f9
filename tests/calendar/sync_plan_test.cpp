// The sync's plan without a server: what it writes, takes into the day files and names, from
// given entries, listings and kept states.
#include "calendar/sync_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kCollection = "https://dav.example.org/cal/";
constexpr std::size_t kReminders = 3;  // ALMIKO.MUI
constexpr std::size_t kBirthdays = 2;  // ALMIKO.SYN
constexpr int kYear = 2027;

// One event per line, numbered as in a file.
std::vector<calendar::EntryEvent> Entries(const std::vector<std::string>& lines,
                                          std::size_t file = kReminders) {
    std::vector<calendar::EntryEvent> events;
    int number = 1;
    for (const std::string& line : lines) {
        for (calendar::EntryEvent& event : calendar::LineEvents(file, line, 0, kYear)) {
            event.lineNumber = number;
            events.push_back(std::move(event));
        }
        ++number;
    }
    return events;
}

// The server's copy of an event, with one text replaced.
calendar::RemoteResource OnServer(const calendar::EntryEvent& event, const std::string& etag,
                                  const std::string& change = {}, const std::string& to = {}) {
    std::string text = calendar::CalendarObject(event);
    if (!change.empty())
        text.replace(text.find(change), change.size(), to);
    return {kCollection + calendar::ResourceName(event.uid), etag, text};
}

calendar::KeptEvent Kept(const calendar::EntryEvent& event, const std::string& etag) {
    return {kCollection + calendar::ResourceName(event.uid),
            etag,
            event.entryUid,
            event.file,
            event.line,
            event.lineNumber,
            event.position};
}

calendar::SyncPlan Plan(const std::vector<calendar::EntryEvent>& wanted,
                        const std::vector<calendar::RemoteResource>& listed,
                        const calendar::SyncState& kept, bool pullDeletes = false,
                        const std::vector<std::size_t>& missing = {}) {
    return calendar::PlanSync({.wanted = wanted,
                               .listed = listed,
                               .kept = &kept,
                               .collectionUrl = kCollection,
                               .fromYear = kYear,
                               .pullDeletes = pullDeletes,
                               .missingFiles = missing});
}

// The plan in one line: writes as A/U/R and their summary, pulls as old -> new, named events
// with their reason's number.
std::string Shown(const calendar::SyncPlan& plan) {
    std::string text;
    for (const calendar::PlannedWrite& write : plan.writes)
        text +=
            std::string("AUR").substr(static_cast<int>(write.kind), 1) + ":" + write.summary + " ";
    for (const calendar::PlannedPull& pull : plan.pulls)
        text += "P:" + pull.oldLine + "->" + (pull.removed ? "(pois)" : pull.newLine) + " ";
    for (const calendar::NamedEvent& named : plan.named)
        text += "N" + std::to_string(static_cast<int>(named.reason)) + ":" + named.summary + " ";
    return text + (plan.stopFile.empty() ? "" : "stop:" + plan.stopFile);
}

TEST(SyncPlanTest, WritesOnlyWhatChangedSinceTheLastRun) {
    const auto wanted = Entries({" 24.12.0000  Joulu", " 01.05.0000  Vappu \t"});
    const auto& joulu = wanted[0];
    const auto& vappu = wanted[1];
    // The server drops the blanks at the end of a text; its ETag is still the one sync got.
    const auto vappuThere = OnServer(vappu, "\"v1\"", "SUMMARY:Vappu \t", "SUMMARY:Vappu");
    struct Case {
        const char* what;
        std::vector<calendar::RemoteResource> listed;
        calendar::SyncState kept;
        bool pullDeletes;
        std::string plan;
    } cases[] = {
        {"first run", {}, {}, false, "A:Joulu A:Vappu \t "},
        {"nothing changed",
         {OnServer(joulu, "\"j1\""), vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         false,
         ""},
        // No state (an older version's calendar): the text shows the same all the same.
        {"nothing kept", {OnServer(joulu, "\"j1\""), vappuThere}, {}, false, ""},
        {"edited on the server",
         {OnServer(joulu, "\"j2\"", "SUMMARY:Joulu", "SUMMARY:Joulu \xC3\xA4idill\xC3\xA4"),
          vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         false,
         "P: 24.12.0000  Joulu-> 24.12.0000  Joulu \xE4idill\xE4 "},
        {"moved on the server",
         {OnServer(joulu, "\"j2\"", "DTSTART;VALUE=DATE:20271224\r\nDTEND;VALUE=DATE:20271225",
                   "DTSTART;VALUE=DATE:20271223\r\nDTEND;VALUE=DATE:20271224"),
          vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         false,
         "P: 24.12.0000  Joulu-> 23.12.0000  Joulu "},
        // No line repeats for two years only: the entry's version goes back.
        {"a change no line shows",
         {OnServer(joulu, "\"j2\"", "FREQ=YEARLY", "FREQ=YEARLY;COUNT=2"), vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         false,
         "U:Joulu N1:Joulu "},
        // Without a state the server's edit is not known to be one: the entry's version goes.
        {"edited, nothing kept",
         {OnServer(joulu, "\"j2\"", "SUMMARY:Joulu", "SUMMARY:Joulu!"), vappuThere},
         {},
         false,
         "U:Joulu "},
        {"deleted on the server",
         {vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         false,
         "A:Joulu N2:Joulu "},
        {"deleted on the server, --pull-deletes",
         {vappuThere},
         {{joulu.uid, Kept(joulu, "\"j1\"")}, {vappu.uid, Kept(vappu, "\"v1\"")}},
         true,
         "P: 24.12.0000  Joulu->(pois) "},
    };
    for (const Case& c : cases) {
        const calendar::SyncPlan plan = Plan(wanted, c.listed, c.kept, c.pullDeletes);
        EXPECT_EQ(Shown(plan), c.plan) << c.what;
    }
}

TEST(SyncPlanTest, TheDayFileWinsWhenBothChanged) {
    const auto before = Entries({" 24.12.0000  Joulu", " 00.00.VVV1  Palaveri"});
    const auto now = Entries({" 24.12.0000  Jouluaatto", " 00.00.VVV1  Palaveri"});
    calendar::SyncState kept{{before[0].uid, Kept(before[0], "\"j1\"")},
                             {before[1].uid, Kept(before[1], "\"p1\"")}};
    // An edit of the entry's text keeps its event: put under the old UID, over the old version.
    calendar::SyncPlan plan =
        Plan(now, {OnServer(before[0], "\"j1\""), OnServer(before[1], "\"p1\"")}, kept);
    EXPECT_EQ(Shown(plan), "U:Jouluaatto ");
    ASSERT_EQ(plan.writes.size(), 1u);
    EXPECT_EQ(plan.writes[0].uid, before[0].uid);
    EXPECT_EQ(plan.writes[0].url, kCollection + calendar::ResourceName(before[0].uid));
    EXPECT_EQ(plan.writes[0].etag, "\"j1\"");
    const std::string object = calendar::CalendarObject(now[0], plan.writes[0].uid);
    EXPECT_NE(object.find("UID:" + before[0].uid), std::string::npos) << object;
    EXPECT_NE(object.find("X-ALMIKO-ENTRY:" + before[0].uid.substr(0, 16) + "\r\n"),
              std::string::npos)
        << object;

    // Edited on the phone as well: the day file's text wins, and the event is named.
    plan = Plan(now,
                {OnServer(before[0], "\"j2\"", "SUMMARY:Joulu", "SUMMARY:Joulu puhelimessa"),
                 OnServer(before[1], "\"p1\"")},
                kept);
    EXPECT_EQ(Shown(plan), "U:Jouluaatto N0:Jouluaatto ");

    // The entry gone from the day file while it changed on the server: deleted and named.
    const auto fewer = Entries({" 00.00.VVV1  Palaveri"});
    kept[before[1].uid].lineNumber = 1;
    plan = Plan(fewer,
                {OnServer(before[0], "\"j2\"", "SUMMARY:Joulu", "SUMMARY:Joulu puhelimessa"),
                 OnServer(before[1], "\"p1\"")},
                kept);
    EXPECT_EQ(Shown(plan), "R:Joulu puhelimessa N0:Joulu puhelimessa ");

    // Another line with the same date key but another file is a new entry.
    const auto elsewhere = Entries({" 24.12.0000  Jouluaatto"}, kBirthdays);
    plan = Plan(elsewhere, {OnServer(before[0], "\"j1\"")},
                {{before[0].uid, Kept(before[0], "\"j1\"")}});
    EXPECT_EQ(Shown(plan), "A:Jouluaatto R:Joulu ");
}

TEST(SyncPlanTest, AnObjectWithSomethingOfTheUsersIsLeftAlone) {
    const auto wanted = Entries({" 24.12.0000  Joulu"});
    // An exception for one occurrence, added on the server in the same object.
    calendar::RemoteResource mixed = OnServer(wanted[0], "\"j2\"");
    const std::string exception =
        "BEGIN:VEVENT\r\nUID:" + wanted[0].uid +
        "\r\nRECURRENCE-ID;VALUE=DATE:20281224\r\nDTSTART;VALUE=DATE:20281225\r\n"
        "SUMMARY:Joulu mummolla\r\nX-ALMIKO-ENTRY:" +
        wanted[0].uid.substr(0, 16) + "\r\nEND:VEVENT\r\n";
    mixed.data.insert(mixed.data.rfind("END:VCALENDAR"), exception);
    for (const bool kept : {false, true}) {
        const calendar::SyncState state =
            kept ? calendar::SyncState{{wanted[0].uid, Kept(wanted[0], "\"j1\"")}}
                 : calendar::SyncState{};
        EXPECT_EQ(Shown(Plan(wanted, {mixed}, state)), "N3:Joulu ") << kept;
        // Nor is it deleted when its entry goes.
        EXPECT_EQ(Shown(Plan({}, {mixed}, state)), "N3:Joulu ") << kept;
    }
    // Any other component beside the event: the same.
    calendar::RemoteResource todo = OnServer(wanted[0], "\"j2\"");
    todo.data.insert(todo.data.rfind("END:VCALENDAR"),
                     "BEGIN:VTODO\r\nUID:oma@example.org\r\nSUMMARY:Osta kinkku\r\nEND:VTODO\r\n");
    EXPECT_EQ(Shown(Plan({}, {todo}, {})), "N3:Joulu ");
}

TEST(SyncPlanTest, AMissingFileWhoseEventsAreOnTheServerStopsTheRun) {
    const auto reminders = Entries({" 24.12.0000  Joulu"});
    const auto birthdays = Entries({" 15.03.1980  Liisa"}, kBirthdays);
    const std::vector<std::size_t> missingBirthdays{kBirthdays};
    // Never synced: a file the user has not made yet stops nothing.
    EXPECT_EQ(
        Shown(Plan(reminders, {OnServer(reminders[0], "\"j1\"")}, {}, false, missingBirthdays)),
        "");
    EXPECT_EQ(
        Shown(Plan(reminders, {OnServer(reminders[0], "\"j1\""), OnServer(birthdays[0], "\"l1\"")},
                   {}, false, missingBirthdays)),
        "R:Liisa (1980) stop:ALMIKO.SYN");
    EXPECT_EQ(
        Shown(Plan(reminders, {OnServer(reminders[0], "\"j1\"")},
                   {{birthdays[0].uid, Kept(birthdays[0], "\"l1\"")}}, false, missingBirthdays)),
        "stop:ALMIKO.SYN");
}

TEST(SyncPlanTest, PulledLinesKeepTheirEncodingAndLineEnds) {
    const auto pull = [](int line, std::string oldLine, std::string newLine) {
        calendar::PlannedPull planned;
        planned.lineNumber = line;
        planned.oldLine = std::move(oldLine);
        planned.newLine = std::move(newLine);
        planned.removed = planned.newLine.empty();
        return planned;
    };
    const calendar::PlannedPull second = pull(2, " 24.12.0000  Joulu", " 24.12.0000  \xC4iti");
    const calendar::PlannedPull first = pull(1, " 01.01.0000  \xC4iti", " 01.01.0000  Is\xE4");
    const calendar::PlannedPull gone = pull(2, " 24.12.0000  Joulu", "");
    struct Case {
        std::string bytes;
        std::vector<const calendar::PlannedPull*> pulls;
        bool done;
        std::string replaced;
    } cases[] = {
        {" A\r\n 24.12.0000  Joulu\r\n B\r\n",
         {&second},
         true,
         " A\r\n 24.12.0000  \xC4iti\r\n B\r\n"},
        {" A\n 24.12.0000  Joulu", {&second}, true, " A\n 24.12.0000  \xC4iti"},
        // A UTF-8 line stays UTF-8, a byte-order mark stays.
        {"\xEF\xBB\xBF 01.01.0000  \xC3\x84iti\n 24.12.0000  Joulu\n",
         {&first, &second},
         true,
         "\xEF\xBB\xBF 01.01.0000  Is\xC3\xA4\n 24.12.0000  \xC4iti\n"},
        {" A\r\n 24.12.0000  Joulu\r\n B\r\n", {&gone}, true, " A\r\n B\r\n"},
        {" A\r\n 24.12.0000  Joulu\r\n\x1A 24.12.0000  Joulu\r\n",
         {&second},
         true,
         " A\r\n 24.12.0000  \xC4iti\r\n\x1A 24.12.0000  Joulu\r\n"},
        // The file changed since it was read: nothing is replaced.
        {" A\r\n 24.12.0000  Joulua\r\n", {&second}, false, ""},
        {" 24.12.0000  Joulu\r\n", {&second}, false, ""},
        {" A\r\n\x1A 24.12.0000  Joulu\r\n", {&second}, false, ""},
    };
    for (const Case& c : cases) {
        std::string replaced;
        EXPECT_EQ(calendar::ReplaceLines(c.bytes, c.pulls, replaced), c.done) << c.bytes;
        if (c.done) {
            EXPECT_EQ(replaced, c.replaced) << c.bytes;
        }
    }
}

TEST(SyncPlanTest, TheStateReadsBackAsItWasWritten) {
    calendar::SyncState state;
    state["a@almiko"] = {"https://h/cal/a.ics",  "\"1\"", "b@almiko", 3,
                         " 24.12.0000  A\t50 %", 7,       1};
    state["c@almiko"] = {"https://h/cal/c.ics", "", "c@almiko", 2, "", 1, 0};
    const calendar::SyncState back = calendar::ParseSyncState(calendar::FormatSyncState(state));
    ASSERT_EQ(back.size(), 2u);
    const calendar::KeptEvent& a = back.at("a@almiko");
    EXPECT_EQ(a.url, "https://h/cal/a.ics");
    EXPECT_EQ(a.etag, "\"1\"");
    EXPECT_EQ(a.entryUid, "b@almiko");
    EXPECT_EQ(a.file, 3u);
    EXPECT_EQ(a.line, " 24.12.0000  A\t50 %");
    EXPECT_EQ(a.lineNumber, 7);
    EXPECT_EQ(a.position, 1);
    // Anything else is no state: every event is then compared as if none was kept.
    EXPECT_TRUE(calendar::ParseSyncState("").empty());
    EXPECT_TRUE(calendar::ParseSyncState("almiko-sync 1\nx\ty\n").empty());
    EXPECT_TRUE(calendar::ParseSyncState("almiko-sync 1\na\tu\te\tb\t99\t1\t0\tl\n").empty());
}

}  // namespace
