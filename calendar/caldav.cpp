#include "calendar/caldav.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "charset/ascii.h"

namespace calendar {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// A calendar's listing can be large, but not without end: past this the answer is refused.
constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

constexpr std::string_view kPropfind =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop>)"
    R"(<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>)"
    R"(<d:current-user-principal/><c:calendar-home-set/></d:prop></d:propfind>)";

constexpr std::string_view kCalendarQuery =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)"
    R"(<d:prop><d:getetag/><c:calendar-data/></d:prop>)"
    R"(<c:filter><c:comp-filter name="VCALENDAR"><c:comp-filter name="VEVENT"/></c:comp-filter>)"
    R"(</c:filter></c:calendar-query>)";

struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    CurlUrl() = default;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    std::string Part(CURLUPart part) const {
        char* text = nullptr;
        if (curl_url_get(handle, part, &text, 0) != CURLUE_OK)
            return {};
        std::string copy = text;
        curl_free(text);
        return copy;
    }
};

// url resolved against base, or empty when either is no URL.
std::string Resolve(const std::string& base, const std::string& url) {
    CurlUrl resolved;
    if (curl_url_set(resolved.handle, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(resolved.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    return resolved.Part(CURLUPART_URL);
}

bool IsNamed(const xmlNode* node, const char* ns, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlNode* Child(const xmlNode* parent, const char* ns, const char* name) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (IsNamed(node, ns, name))
            return node;
    }
    return nullptr;
}

std::string Text(const xmlNode* node) {
    if (node == nullptr)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// An element's text without the blanks and line breaks around it, which servers that lay their
// answer out on lines put inside an href or an ETag as well.
std::string Trimmed(const std::string& text) {
    return std::string(charset::Trimmed(text, " \t\r\n"));
}

// Whether a status line such as "HTTP/1.1 200 OK" says 2xx.
bool IsSuccessStatus(const std::string& line) {
    const std::size_t blank = line.find(' ');
    return blank != std::string::npos && blank + 1 < line.size() && line[blank + 1] == '2';
}

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// An ETag as one line of header text: a control character in it would end the If-Match header
// and begin another. A blank in its place makes it no strong ETag, so it is never sent.
std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), IsControl, ' ');
    return text;
}

// Whether each physical line of a calendar object stays within the bound.
bool LinesWithin(std::string_view text, std::size_t longest) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if ((end == std::string_view::npos ? text.size() : end) > longest)
            return false;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return true;
}

struct XmlDocFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// A document type declaration is where entities are declared, and an entity used many times
// over can make a small answer huge: a server's answer never needs one, so its first sight
// ends the parse.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// A server's answer as a document: no network, no DTD, no entity but the five of XML itself.
XmlDocument ReadAnswer(const std::string& xml, const std::string& baseUrl, std::string& problem) {
    xmlParserCtxt* parser = xmlNewParserCtxt();
    if (parser == nullptr) {
        problem = "XML";
        return nullptr;
    }
    bool declared = false;
    parser->_private = &declared;
    parser->sax->internalSubset = RefuseDocumentType;
    parser->sax->externalSubset = RefuseDocumentType;
    XmlDocument document(xmlCtxtReadMemory(
        parser, xml.data(), static_cast<int>(std::min<std::size_t>(xml.size(), INT32_MAX)),
        baseUrl.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    const bool wellFormed = parser->wellFormed != 0;
    xmlFreeParserCtxt(parser);
    if (declared) {
        problem = "DTD";
        return nullptr;
    }
    if (document == nullptr || !wellFormed || xml.size() > INT32_MAX) {
        problem = "XML";
        return nullptr;
    }
    return document;
}

// The multistatus element of an answer read by ReadAnswer; none (and why in problem) when the
// answer is no document or another one.
const xmlNode* MultistatusOf(const XmlDocument& document, std::string& problem) {
    if (document == nullptr)
        return nullptr;
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !IsNamed(root, kDav, "multistatus")) {
        problem = "multistatus";
        return nullptr;
    }
    return root;
}

// The successful propstats' prop elements of a response.
std::vector<const xmlNode*> FoundProps(const xmlNode* response) {
    std::vector<const xmlNode*> props;
    for (const xmlNode* propstat = response->children; propstat != nullptr;
         propstat = propstat->next) {
        if (!IsNamed(propstat, kDav, "propstat") ||
            !IsSuccessStatus(Text(Child(propstat, kDav, "status")))) {
            continue;
        }
        if (const xmlNode* prop = Child(propstat, kDav, "prop"))
            props.push_back(prop);
    }
    return props;
}

// A percent-escape's value, or -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A path segment decoded; false for a broken escape, or one that gives a '/' or a control
// character (a server would take the first for another segment).
bool DecodedSegment(std::string_view segment, std::string& decoded) {
    decoded.clear();
    for (std::size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (c == '%') {
            if (i + 2 >= segment.size())
                return false;
            const int high = HexValue(segment[i + 1]);
            const int low = HexValue(segment[i + 2]);
            if (high < 0 || low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
            if (c == '/')
                return false;
        }
        if (IsControl(c))
            return false;
        decoded += c;
    }
    return true;
}

// A decoded segment written with every byte but the unreserved ones of RFC 3986 encoded.
std::string EncodedSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* answer) {
    auto* text = static_cast<std::string*>(answer);
    const std::size_t bytes = size * count;
    if (text->size() + bytes > kMaxAnswerBytes)
        return 0;  // ends the transfer with an error
    text->append(data, bytes);
    return bytes;
}

CalDavOutcome OutcomeOfStatus(long status) {
    switch (status) {
        case 401:
            return CalDavOutcome::Unauthorized;
        case 403:
            return CalDavOutcome::Forbidden;
        case 404:
            return CalDavOutcome::NotFound;
        case 412:
            return CalDavOutcome::Changed;
        default:
            if (status >= 300 && status < 400)
                return CalDavOutcome::Redirected;
            return status >= 200 && status < 300 ? CalDavOutcome::Done : CalDavOutcome::BadAnswer;
    }
}

CalDavOutcome OutcomeOfCurl(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return CalDavOutcome::NoSuchHost;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return CalDavOutcome::NoConnection;
        case CURLE_SSL_CONNECT_ERROR:
            return CalDavOutcome::NoTls;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return CalDavOutcome::CertificateRejected;
        case CURLE_OPERATION_TIMEDOUT:
            return CalDavOutcome::TimedOut;
        // The first URL is always http or https: another protocol is where a redirect led.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_TOO_MANY_REDIRECTS:
            return CalDavOutcome::Redirected;
        default:
            return CalDavOutcome::BadAnswer;
    }
}

// Whether libcurl's own words say more than the outcome: only for the TLS failures, whose
// reasons (an expired or self-signed certificate, a wrong name) the user needs to act on.
bool DetailAddsToOutcome(CalDavOutcome outcome) {
    return outcome == CalDavOutcome::NoTls || outcome == CalDavOutcome::CertificateRejected;
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The URL without a user name in it (the user is the client's own), or as it is when it is
// no URL.
std::string WithoutUser(const std::string& url) {
    CurlUrl parsed;
    if (curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return url;
    curl_url_set(parsed.handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.handle, CURLUPART_PASSWORD, nullptr, 0);
    return parsed.Part(CURLUPART_URL);
}

// The collection's URL as a folder: its members are taken relative to it.
std::string AsFolder(std::string url) {
    if (!url.ends_with('/'))
        url += '/';
    return url;
}

// scheme://host[:port] of a URL, empty when it is none.
std::string Origin(const std::string& url) {
    CurlUrl parsed;
    if (curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    return parsed.Part(CURLUPART_SCHEME) + "://" + parsed.Part(CURLUPART_HOST) +
           (parsed.Part(CURLUPART_PORT).empty() ? "" : ":" + parsed.Part(CURLUPART_PORT));
}

bool IsLocalHost(std::string host) {
    host = charset::AsciiLowerCopy(host);
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written as an address, not a name that merely begins so.
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

struct CalDavClient::Request {
    Request(const char* method, std::string url, std::string body, std::vector<std::string> headers)
        : method(method), url(std::move(url)), body(std::move(body)), headers(std::move(headers)) {}

    const char* method;
    std::string url;
    std::string body;
    std::vector<std::string> headers;
    std::string answer;
    long status = 0;
    bool followRedirects = true;
    std::string finalUrl;  // where the answer came from, after the redirects followed
};

CalDavClient::CalDavClient(std::string collectionUrl, std::string user, std::string password,
                           long timeoutSeconds)
    : collection_(std::move(collectionUrl)),
      user_(std::move(user)),
      password_(std::move(password)),
      timeoutSeconds_(timeoutSeconds) {
    // The members' URLs are taken relative to the collection, which is a folder.
    collection_ = AsFolder(WithoutUser(collection_));
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::seconds(timeoutSeconds_ * kRunTimeoutFactor);
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

CalDavClient::~CalDavClient() {
    // The password leaves no copy in memory that is freed without being cleared.
    std::fill(password_.begin(), password_.end(), '\0');
}

std::string CalDavClient::MemberUrl(const std::string& name) const {
    return collection_ + name;
}

void CalDavClient::TrustOnly(std::string caFile) {
    caFile_ = std::move(caFile);
}

void CalDavClient::EndRunAt(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
}

CalDavResult CalDavClient::Perform(Request& request) {
    CalDavResult result;
    // The run as a whole has its bound: no request starts past it, and none outlasts it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        result.outcome = CalDavOutcome::RunTooLong;
        return result;
    }
    const long limit =
        static_cast<long>(std::min<long long>(left.count(), timeoutSeconds_ * 1000LL));
    std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
    CURL* curl = handle.get();
    if (curl == nullptr) {
        result.outcome = CalDavOutcome::NoConnection;
        return result;
    }
    const bool secure = request.url.starts_with("https://");
    curl_slist* list = nullptr;
    for (const std::string& header : request.headers)
        list = curl_slist_append(list, header.c_str());
    const std::unique_ptr<curl_slist, CurlFree> headers(list);
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect never leaves TLS once it was used; credentials go to the first host only.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "https,http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Plain http is taken only to the local machine: a proxy named in the environment
    // (http_proxy) would carry the password in the clear to another one.
    if (!secure)
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The whole request, however slowly the server sends, ends within the limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeoutSeconds_);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "almiko-cli");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request.answer);
    if (!request.body.empty() || std::strcmp(request.method, "PUT") == 0) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        result.outcome = OutcomeOfCurl(code);
        if (DetailAddsToOutcome(result.outcome))
            result.detail = error[0] != '\0' ? error : curl_easy_strerror(code);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &request.status);
        result.status = request.status;
        result.outcome = OutcomeOfStatus(request.status);
        char* where = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &where) == CURLE_OK && where)
            request.finalUrl = where;
        curl_header* etag = nullptr;
        if (curl_easy_header(curl, "ETag", 0, CURLH_HEADER, -1, &etag) == CURLHE_OK &&
            etag->value != nullptr)
            result.etag = etag->value;
    }
    return result;
}

CalDavResult CalDavClient::ListEvents(std::vector<RemoteResource>& events) {
    Request request("REPORT", collection_, std::string(kCalendarQuery),
                    {"Depth: 1", "Content-Type: application/xml; charset=utf-8"});
    CalDavResult result = Perform(request);
    if (result.outcome != CalDavOutcome::Done)
        return result;
    if (result.status != 207 ||
        !ParseMultistatus(request.answer, collection_, events, result.detail)) {
        result.outcome = CalDavOutcome::BadAnswer;
    }
    return result;
}

CalDavResult CalDavClient::Write(Request& request) {
    // A write goes where the listing said, or nowhere: never to the collection itself, nor to a
    // place a redirect names, where it would be made without the credentials or not at all.
    if (!IsCollectionMember(collection_, request.url)) {
        CalDavResult result;
        result.outcome = CalDavOutcome::BadAnswer;
        result.detail = "ei kalenterin oma osoite";
        return result;
    }
    request.followRedirects = false;
    return Perform(request);
}

namespace {

std::string IfMatch(const std::string& etag) {
    return "If-Match: " + (IsStrongEtag(etag) ? etag : std::string("*"));
}

}  // namespace

CalDavResult CalDavClient::Put(const std::string& url, const std::string& data,
                               const std::string& etag) {
    Request request("PUT", url, data,
                    {"Content-Type: text/calendar; charset=utf-8",
                     etag.empty() ? "If-None-Match: *" : IfMatch(etag)});
    return Write(request);
}

CalDavResult CalDavClient::Delete(const std::string& url, const std::string& etag) {
    Request request("DELETE", url, {}, {IfMatch(etag)});
    CalDavResult result = Write(request);
    // Gone already is what was wanted.
    if (result.outcome == CalDavOutcome::NotFound)
        result.outcome = CalDavOutcome::Done;
    return result;
}

CalDavResult CalDavClient::Propfind(const std::string& url, const char* depth,
                                    std::vector<DavCollection>& found, std::string* finalUrl) {
    Request request(
        "PROPFIND", url, std::string(kPropfind),
        {std::string("Depth: ") + depth, "Content-Type: application/xml; charset=utf-8"});
    CalDavResult result = Perform(request);
    if (result.outcome != CalDavOutcome::Done)
        return result;
    const std::string base = request.finalUrl.empty() ? url : request.finalUrl;
    if (finalUrl != nullptr)
        *finalUrl = base;
    if (result.status != 207 || !ParsePropfind(request.answer, base, found, result.detail))
        result.outcome = CalDavOutcome::BadAnswer;
    return result;
}

CalDavResult CalDavClient::PropfindCollection(DavCollection& collection) {
    std::vector<DavCollection> found;
    CalDavResult result = Propfind(collection_, "0", found);
    if (result.outcome != CalDavOutcome::Done)
        return result;
    const std::string self = NormalizedUrl(collection_);
    for (const DavCollection& described : found) {
        if (NormalizedUrl(AsFolder(described.url)) == self) {
            collection = described;
            return result;
        }
    }
    // A server that describes its collection under another spelling still described one.
    if (found.size() == 1) {
        collection = found.front();
        return result;
    }
    result.outcome = CalDavOutcome::BadAnswer;
    result.detail = "PROPFIND";
    return result;
}

CalDavResult CalDavClient::DiscoverCalendars(std::vector<DavCollection>& calendars) {
    const std::string origin = Origin(collection_);
    const auto onThisServer = [&](const std::string& url) {
        return !url.empty() && Origin(url) == origin;
    };
    std::vector<std::string> homes;
    std::vector<std::string> principals;
    std::vector<DavCollection> found;
    CalDavResult result = Propfind(collection_, "0", found);
    CalDavResult first = result;
    for (const DavCollection& described : found) {
        homes.insert(homes.end(), described.homes.begin(), described.homes.end());
        if (!described.principal.empty())
            principals.push_back(described.principal);
        // A collection that is no calendar may hold calendars: a home given for the calendar.
        if (described.collection && !described.calendar)
            homes.push_back(described.url);
    }
    if (homes.empty() && principals.empty()) {
        found.clear();
        std::string where;
        if (Propfind(origin + "/.well-known/caldav", "0", found, &where).outcome ==
            CalDavOutcome::Done) {
            for (const DavCollection& described : found) {
                homes.insert(homes.end(), described.homes.begin(), described.homes.end());
                if (!described.principal.empty())
                    principals.push_back(described.principal);
            }
        }
    }
    for (const std::string& principal : principals) {
        if (!onThisServer(principal))
            continue;
        found.clear();
        if (Propfind(principal, "0", found).outcome == CalDavOutcome::Done) {
            for (const DavCollection& described : found)
                homes.insert(homes.end(), described.homes.begin(), described.homes.end());
        }
    }
    std::vector<std::string> seen;
    for (const std::string& home : homes) {
        const std::string normalized = NormalizedUrl(AsFolder(home));
        if (!onThisServer(home) || normalized.empty() ||
            std::find(seen.begin(), seen.end(), normalized) != seen.end()) {
            continue;
        }
        seen.push_back(normalized);
        found.clear();
        result = Propfind(AsFolder(home), "1", found);
        if (result.outcome == CalDavOutcome::RunTooLong)
            return result;
        for (DavCollection& described : found) {
            const std::string url = NormalizedUrl(AsFolder(described.url));
            const bool listed = std::any_of(calendars.begin(), calendars.end(), [&](const auto& c) {
                return NormalizedUrl(AsFolder(c.url)) == url;
            });
            if (described.calendar && !listed)
                calendars.push_back(std::move(described));
        }
    }
    if (calendars.empty() && first.outcome != CalDavOutcome::Done)
        return first;
    result = {};
    return result;
}

bool ParseMultistatus(const std::string& xml, const std::string& baseUrl,
                      std::vector<RemoteResource>& resources, std::string& problem) {
    const XmlDocument document = ReadAnswer(xml, baseUrl, problem);
    const xmlNode* root = MultistatusOf(document, problem);
    if (root == nullptr)
        return false;
    for (const xmlNode* response = root->children; response != nullptr; response = response->next) {
        if (!IsNamed(response, kDav, "response"))
            continue;
        RemoteResource resource;
        const std::string href = Trimmed(Text(Child(response, kDav, "href")));
        resource.url = Resolve(baseUrl, href);
        for (const xmlNode* prop : FoundProps(response)) {
            if (const xmlNode* etag = Child(prop, kDav, "getetag"))
                resource.etag = OneLine(Trimmed(Text(etag)));
            if (const xmlNode* data = Child(prop, kCalDav, "calendar-data"))
                resource.data = Text(data);
        }
        // Only the collection's own members are ever written to: an href elsewhere, or one that
        // a server could read as elsewhere, is no event of this calendar.
        if (href.find_first_of("?#") == std::string::npos &&
            IsCollectionMember(baseUrl, resource.url) && !resource.etag.empty() &&
            !resource.data.empty() && resource.data.size() <= kMaxObjectBytes &&
            LinesWithin(resource.data, kMaxObjectLine)) {
            resources.push_back(std::move(resource));
        }
    }
    return true;
}

bool ParsePropfind(const std::string& xml, const std::string& baseUrl,
                   std::vector<DavCollection>& found, std::string& problem) {
    const XmlDocument document = ReadAnswer(xml, baseUrl, problem);
    const xmlNode* root = MultistatusOf(document, problem);
    if (root == nullptr)
        return false;
    const auto hrefOf = [&](const xmlNode* property) {
        const std::string href = Trimmed(Text(Child(property, kDav, "href")));
        return href.empty() ? std::string() : Resolve(baseUrl, href);
    };
    for (const xmlNode* response = root->children; response != nullptr; response = response->next) {
        if (!IsNamed(response, kDav, "response"))
            continue;
        DavCollection described;
        described.url = Resolve(baseUrl, Trimmed(Text(Child(response, kDav, "href"))));
        if (described.url.empty())
            continue;
        bool componentsGiven = false;
        bool events = false;
        for (const xmlNode* prop : FoundProps(response)) {
            if (const xmlNode* types = Child(prop, kDav, "resourcetype")) {
                described.collection = Child(types, kDav, "collection") != nullptr;
                described.calendar = Child(types, kCalDav, "calendar") != nullptr;
            }
            if (const xmlNode* name = Child(prop, kDav, "displayname"))
                described.name = Trimmed(Text(name));
            if (const xmlNode* set = Child(prop, kCalDav, "supported-calendar-component-set")) {
                componentsGiven = true;
                for (const xmlNode* comp = set->children; comp != nullptr; comp = comp->next) {
                    if (!IsNamed(comp, kCalDav, "comp"))
                        continue;
                    xmlChar* name = xmlGetProp(comp, reinterpret_cast<const xmlChar*>("name"));
                    events = events ||
                             (name != nullptr &&
                              xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>("VEVENT")) == 0);
                    xmlFree(name);
                }
            }
            if (const xmlNode* principal = Child(prop, kDav, "current-user-principal"))
                described.principal = hrefOf(principal);
            if (const xmlNode* set = Child(prop, kCalDav, "calendar-home-set")) {
                for (const xmlNode* href = set->children; href != nullptr; href = href->next) {
                    if (IsNamed(href, kDav, "href")) {
                        const std::string home = Resolve(baseUrl, Trimmed(Text(href)));
                        if (!home.empty())
                            described.homes.push_back(home);
                    }
                }
            }
        }
        // Without the set a calendar takes every kind of component (RFC 4791, 5.2.3).
        described.takesEvents = described.calendar && (!componentsGiven || events);
        found.push_back(std::move(described));
    }
    return true;
}

std::string NormalizedUrl(const std::string& url) {
    if (url.find_first_of("?#") != std::string::npos)
        return {};
    CurlUrl parsed;
    if (curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        !parsed.Part(CURLUPART_USER).empty() || !parsed.Part(CURLUPART_PASSWORD).empty()) {
        return {};
    }
    const std::string scheme = parsed.Part(CURLUPART_SCHEME);
    std::string host = parsed.Part(CURLUPART_HOST);
    std::string port = parsed.Part(CURLUPART_PORT);
    if ((scheme != "http" && scheme != "https") || host.empty())
        return {};
    std::transform(host.begin(), host.end(), host.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443"))
        port.clear();
    const std::string path = parsed.Part(CURLUPART_PATH);
    // Segments decoded first, so that an encoded dot segment is one as well.
    std::vector<std::string> segments;
    bool folder = true;
    std::string decoded;
    for (std::size_t begin = 1; begin <= path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (!DecodedSegment(std::string_view(path).substr(begin, end - begin), decoded))
            return {};
        folder = true;
        if (decoded == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (decoded != "." && !(decoded.empty() && end < path.size())) {
            if (!decoded.empty()) {
                segments.push_back(decoded);
                folder = end < path.size();
            }
        }
        begin = end + 1;
    }
    std::string normalized = scheme + "://" + host + (port.empty() ? "" : ":" + port);
    for (const std::string& segment : segments) normalized += "/" + EncodedSegment(segment);
    if (folder)
        normalized += '/';
    return normalized;
}

bool IsCollectionMember(const std::string& collectionUrl, const std::string& url) {
    const std::string collection = NormalizedUrl(AsFolder(WithoutUser(collectionUrl)));
    const std::string member = NormalizedUrl(url);
    return !collection.empty() && member.size() > collection.size() &&
           member.starts_with(collection) &&
           member.find('/', collection.size()) == std::string::npos;
}

bool IsStrongEtag(const std::string& etag) {
    if (etag.size() < 2 || etag.front() != '"' || etag.back() != '"')
        return false;
    // etagc: any visible character but the quote (RFC 9110, 8.8.3).
    return std::all_of(etag.begin() + 1, etag.end() - 1, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0x21 || (byte >= 0x23 && byte != 0x7F);
    });
}

bool IsPassingFailure(const CalDavResult& result) {
    switch (result.outcome) {
        case CalDavOutcome::NoSuchHost:
        case CalDavOutcome::NoConnection:
        case CalDavOutcome::NoTls:
        case CalDavOutcome::TimedOut:
        case CalDavOutcome::RunTooLong:
        case CalDavOutcome::Changed:
            return true;
        case CalDavOutcome::BadAnswer:
            // A server's own trouble (5xx) passes; a broken answer of a working server may not.
            return result.status >= 500;
        default:
            return false;
    }
}

bool IsCollectionUrl(const std::string& url) {
    return !NormalizedUrl(AsFolder(WithoutUser(url))).empty();
}

bool IsSafeCalendarUrl(const std::string& url) {
    CurlUrl parsed;
    if (curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    const std::string scheme = parsed.Part(CURLUPART_SCHEME);
    if (scheme == "https")
        return !parsed.Part(CURLUPART_HOST).empty();
    return scheme == "http" && IsLocalHost(parsed.Part(CURLUPART_HOST));
}

bool UrlHoldsPassword(const std::string& url) {
    CurlUrl parsed;
    return curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) ==
               CURLUE_OK &&
           !parsed.Part(CURLUPART_PASSWORD).empty();
}

}  // namespace calendar
