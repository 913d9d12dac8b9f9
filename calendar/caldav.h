// A CalDAV client for one calendar collection: lists its events, puts and deletes one event at a
// time. HTTP is libcurl's (TLS, redirects, basic authentication); the WebDAV XML is libxml2's.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace calendar {

// How one request ended. Everything but Done is a failure that leaves the calendar as the
// server had it before that request.
enum class CalDavOutcome {
    Done,
    NoSuchHost,           // the server's name is not known (or no network to ask)
    NoConnection,         // the server could not be reached, or the connection broke
    NoTls,                // no encrypted connection could be made
    CertificateRejected,  // the server's certificate is not one to trust
    TimedOut,             // no whole answer within the time limit of one request
    RunTooLong,           // the run's time as a whole was up before this request
    Redirected,           // a write sent elsewhere, or a redirect that is not followed
    Unauthorized,         // 401: the user name or password is wrong
    Forbidden,            // 403
    NotFound,             // 404: no such calendar
    Changed,              // 412: the event changed on the server since it was listed
    BadAnswer,            // an answer that is no multistatus, or an unexpected status
};

struct CalDavResult {
    CalDavOutcome outcome = CalDavOutcome::Done;
    long status = 0;     // the HTTP status, when there was an answer
    std::string detail;  // libcurl's or the parser's words where they add to the outcome
    std::string etag;    // the ETag header of the answer (a PUT's new version), when it had one
};

// Whether another run may well succeed where this request failed: the network, the server's
// load or a change meanwhile, not a setting or a refusal that stays.
bool IsPassingFailure(const CalDavResult& result);

// One calendar resource as the server listed it.
struct RemoteResource {
    std::string url;  // absolute, as the server wrote it, always a member of the collection
    // As the server gave it, quotes and all; a control character in it is given as a blank, so
    // that it is one line and never a strong ETag (see Put).
    std::string etag;
    std::string data;  // the iCalendar text, within kMaxObjectBytes and kMaxObjectLine
};

// A calendar object larger than this, or with a longer line, is no event of Almiko's (those are
// a few hundred bytes) and is left out of the listing unread: libical's reader slows down with
// the square of a line's length.
inline constexpr std::size_t kMaxObjectBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxObjectLine = 4096;

// A WebDAV collection as a PROPFIND describes it.
struct DavCollection {
    std::string url;   // absolute
    std::string name;  // the displayname, UTF-8; may be empty
    bool collection = false;
    bool calendar = false;           // a CalDAV calendar collection
    bool takesEvents = false;        // a calendar whose supported components include VEVENT
    std::string principal;           // current-user-principal, absolute
    std::vector<std::string> homes;  // calendar-home-set, absolute
};

// The requests of a run together end within this many times the limit of one request.
inline constexpr int kRunTimeoutFactor = 10;

class CalDavClient {
  public:
    // collectionUrl is the calendar collection's URL; user and password are sent to its host
    // only (never to another host a redirect leads to). Each request ends within
    // timeoutSeconds, and all of them within kRunTimeoutFactor times that from now.
    CalDavClient(std::string collectionUrl, std::string user, std::string password,
                 long timeoutSeconds);
    ~CalDavClient();
    CalDavClient(const CalDavClient&) = delete;
    CalDavClient& operator=(const CalDavClient&) = delete;

    // The certificates of the CAs to trust, a PEM file, in place of the system's.
    void TrustOnly(std::string caFile);

    // When the run's requests must have ended (tests move it).
    void EndRunAt(std::chrono::steady_clock::time_point deadline);

    // Every event of the collection (REPORT calendar-query for VEVENT).
    CalDavResult ListEvents(std::vector<RemoteResource>& events);

    // The collection's own URL as the server describes it (PROPFIND, depth 0).
    CalDavResult PropfindCollection(DavCollection& collection);

    // The calendars of the user on the collection URL's server: through the URL's own
    // calendar-home-set, or its current-user-principal's, or the server's
    // /.well-known/caldav principal, and the calendars of any collection the URL names. Only
    // the URL's own server is asked, so that the password goes nowhere else.
    CalDavResult DiscoverCalendars(std::vector<DavCollection>& calendars);

    // Puts a calendar object at the URL: a new one only when none is there (If-None-Match: *)
    // when etag is empty, else only over the version with that ETag (If-Match). A weak ETag
    // (W/"...") or one that is not of the standard form cannot be matched so: the object is then
    // put over whatever version is there (If-Match: *). Only members of the collection are ever
    // written to, and a redirected write is a failure.
    CalDavResult Put(const std::string& url, const std::string& data, const std::string& etag);

    // Deletes the resource only while it still has that ETag (as Put takes it).
    CalDavResult Delete(const std::string& url, const std::string& etag);

    // The URL of a resource called name inside the collection.
    std::string MemberUrl(const std::string& name) const;

  private:
    struct Request;
    CalDavResult Perform(Request& request);

    CalDavResult Propfind(const std::string& url, const char* depth,
                          std::vector<DavCollection>& found, std::string* finalUrl = nullptr);
    CalDavResult Write(Request& request);

    std::string collection_;
    std::string user_;
    std::string password_;
    std::string caFile_;
    long timeoutSeconds_;
    std::chrono::steady_clock::time_point deadline_;
};

// The multistatus answer of a calendar-query, its hrefs resolved against baseUrl (the
// collection), only the collection's members. False when the text is not such an answer; an
// answer with a document type declaration (and so entities of its own) is none.
bool ParseMultistatus(const std::string& xml, const std::string& baseUrl,
                      std::vector<RemoteResource>& resources, std::string& problem);

// The multistatus answer of a PROPFIND, its hrefs resolved against baseUrl.
bool ParsePropfind(const std::string& xml, const std::string& baseUrl,
                   std::vector<DavCollection>& found, std::string& problem);

// The form in which two spellings of one http(s) URL are equal: scheme and host in lower case,
// no default port, each path segment percent-decoded and written again with only the
// characters that need it encoded, dot segments (also encoded ones) removed. Empty for a URL
// that has a query, a fragment or a user name, or a segment that decodes to a '/' or a control
// character: no spelling of a calendar's member.
std::string NormalizedUrl(const std::string& url);

// Whether url names a resource directly inside the collection (never the collection itself),
// their spellings compared as NormalizedUrl gives them.
bool IsCollectionMember(const std::string& collectionUrl, const std::string& url);

// Whether the URL can name a collection whose members are told apart (see NormalizedUrl; a
// user name in it is the client's and does not count).
bool IsCollectionUrl(const std::string& url);

// Whether an ETag is a strong one of the standard form ("...", without W/), which If-Match can
// match.
bool IsStrongEtag(const std::string& etag);

// Whether the URL is one Almiko may send a password to: https, or http to the local machine
// (localhost, 127.0.0.0/8, ::1).
bool IsSafeCalendarUrl(const std::string& url);

// Whether the URL carries a password of its own (https://me:secret@host/).
bool UrlHoldsPassword(const std::string& url);

}  // namespace calendar
