// A CalDAV client for one calendar collection: lists its events, puts and deletes one event at a
// time. HTTP is libcurl's (TLS, redirects, basic authentication); the WebDAV XML is libxml2's.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace calendar {

// How one request ended. Everything but Done is a failure that leaves the calendar as the
// server had it before that request.
enum class CalDavOutcome {
    Done,
    NoConnection,  // the server could not be reached (name, refused, TLS)
    TimedOut,      // no answer in time
    Unauthorized,  // 401: the user name or password is wrong
    Forbidden,     // 403
    NotFound,      // 404: no such calendar
    Changed,       // 412: the event changed on the server since it was listed
    BadAnswer,     // an answer that is no multistatus, an unexpected status, a broken connection
};

struct CalDavResult {
    CalDavOutcome outcome = CalDavOutcome::Done;
    long status = 0;     // the HTTP status, when there was an answer
    std::string detail;  // libcurl's or the parser's words, for the message
    std::string etag;    // the ETag header of the answer (a PUT's new version), when it had one
};

// One calendar resource as the server listed it.
struct RemoteResource {
    std::string url;   // absolute
    std::string etag;  // as the server gave it, quotes and all
    std::string data;  // the iCalendar text
};

class CalDavClient {
  public:
    // collectionUrl is the calendar collection's URL; user and password are sent to its host
    // only (never to another host a redirect leads to). A request gives up when no connection
    // is made, or no byte of the answer comes, for timeoutSeconds.
    CalDavClient(std::string collectionUrl, std::string user, std::string password,
                 long timeoutSeconds);
    ~CalDavClient();
    CalDavClient(const CalDavClient&) = delete;
    CalDavClient& operator=(const CalDavClient&) = delete;

    // Every event of the collection (REPORT calendar-query for VEVENT).
    CalDavResult ListEvents(std::vector<RemoteResource>& events);

    // Puts a calendar object at the URL: a new one only when none is there (If-None-Match: *)
    // when etag is empty, else only over the version with that ETag (If-Match).
    CalDavResult Put(const std::string& url, const std::string& data, const std::string& etag);

    // Deletes the resource only while it still has that ETag.
    CalDavResult Delete(const std::string& url, const std::string& etag);

    // The URL of a resource called name inside the collection.
    std::string MemberUrl(const std::string& name) const;

  private:
    struct Request;
    CalDavResult Perform(Request& request);

    std::string collection_;
    std::string user_;
    std::string password_;
    long timeoutSeconds_;
};

// The multistatus answer of a calendar-query, its hrefs resolved against baseUrl. False when the
// text is not such an answer.
bool ParseMultistatus(const std::string& xml, const std::string& baseUrl,
                      std::vector<RemoteResource>& resources, std::string& problem);

// Whether the URL is one Almiko may send a password to: https, or http to the local machine
// (localhost, 127.0.0.0/8, ::1).
bool IsSafeCalendarUrl(const std::string& url);

// Whether the URL carries a password of its own (https://me:secret@host/).
bool UrlHoldsPassword(const std::string& url);

}  // namespace calendar
