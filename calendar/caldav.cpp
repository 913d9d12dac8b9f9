#include "calendar/caldav.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <string_view>
#include <utility>

namespace calendar {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// A calendar's listing can be large, but not without end: past this the answer is refused.
constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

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
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether the text can stand in a request header as it is: no control character would end the
// header and begin another.
bool FitsInHeader(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Whether a status line such as "HTTP/1.1 200 OK" says 2xx.
bool IsSuccessStatus(const std::string& line) {
    const std::size_t blank = line.find(' ');
    return blank != std::string::npos && blank + 1 < line.size() && line[blank + 1] == '2';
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
            return status >= 200 && status < 300 ? CalDavOutcome::Done : CalDavOutcome::BadAnswer;
    }
}

CalDavOutcome OutcomeOfCurl(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return CalDavOutcome::NoConnection;
        case CURLE_OPERATION_TIMEDOUT:
            return CalDavOutcome::TimedOut;
        default:
            return CalDavOutcome::BadAnswer;
    }
}

bool IsLocalHost(std::string host) {
    for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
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
};

CalDavClient::CalDavClient(std::string collectionUrl, std::string user, std::string password,
                           long timeoutSeconds)
    : collection_(std::move(collectionUrl)),
      user_(std::move(user)),
      password_(std::move(password)),
      timeoutSeconds_(timeoutSeconds) {
    // The members' URLs are taken relative to the collection, which is a folder.
    if (!collection_.ends_with('/'))
        collection_ += '/';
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

CalDavResult CalDavClient::Perform(Request& request) {
    CalDavResult result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.outcome = CalDavOutcome::NoConnection;
        return result;
    }
    const bool secure = request.url.starts_with("https://");
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect never leaves TLS once it was used; credentials go to the first host only.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "https,http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Plain http is taken only to the local machine: a proxy named in the environment
    // (http_proxy) would carry the password in the clear to another one.
    if (!secure)
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds_);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeoutSeconds_);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "almiko-cli");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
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
        result.detail = error[0] != '\0' ? error : curl_easy_strerror(code);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &request.status);
        result.status = request.status;
        result.outcome = OutcomeOfStatus(request.status);
        curl_header* etag = nullptr;
        if (curl_easy_header(curl, "ETag", 0, CURLH_HEADER, -1, &etag) == CURLHE_OK &&
            etag->value != nullptr)
            result.etag = etag->value;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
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

CalDavResult CalDavClient::Put(const std::string& url, const std::string& data,
                               const std::string& etag) {
    Request request("PUT", url, data,
                    {"Content-Type: text/calendar; charset=utf-8",
                     etag.empty() ? "If-None-Match: *" : "If-Match: " + etag});
    return Perform(request);
}

CalDavResult CalDavClient::Delete(const std::string& url, const std::string& etag) {
    Request request("DELETE", url, {}, {"If-Match: " + etag});
    CalDavResult result = Perform(request);
    // Gone already is what was wanted.
    if (result.outcome == CalDavOutcome::NotFound)
        result.outcome = CalDavOutcome::Done;
    return result;
}

bool ParseMultistatus(const std::string& xml, const std::string& baseUrl,
                      std::vector<RemoteResource>& resources, std::string& problem) {
    // No network, no entities, no DTD: the answer is data and nothing more.
    xmlDoc* document = xmlReadMemory(
        xml.data(), static_cast<int>(xml.size()), baseUrl.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    if (document == nullptr) {
        problem = "XML";
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr || !IsNamed(root, kDav, "multistatus")) {
        xmlFreeDoc(document);
        problem = "multistatus";
        return false;
    }
    for (const xmlNode* response = root->children; response != nullptr; response = response->next) {
        if (!IsNamed(response, kDav, "response"))
            continue;
        RemoteResource resource;
        resource.url = Resolve(baseUrl, Trimmed(Text(Child(response, kDav, "href"))));
        for (const xmlNode* propstat = response->children; propstat != nullptr;
             propstat = propstat->next) {
            if (!IsNamed(propstat, kDav, "propstat") ||
                !IsSuccessStatus(Text(Child(propstat, kDav, "status")))) {
                continue;
            }
            const xmlNode* prop = Child(propstat, kDav, "prop");
            if (prop == nullptr)
                continue;
            if (const xmlNode* etag = Child(prop, kDav, "getetag"))
                resource.etag = Trimmed(Text(etag));
            if (const xmlNode* data = Child(prop, kCalDav, "calendar-data"))
                resource.data = Text(data);
        }
        // Only the collection's own members are ever written to: an href elsewhere is no event
        // of this calendar.
        if (resource.url.size() > baseUrl.size() && resource.url.starts_with(baseUrl) &&
            !resource.etag.empty() && FitsInHeader(resource.etag) && !resource.data.empty()) {
            resources.push_back(std::move(resource));
        }
    }
    xmlFreeDoc(document);
    return true;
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
