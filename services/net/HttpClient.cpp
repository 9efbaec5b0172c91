/*
 * Runs one blocking libcurl transfer per Send and folds each way it can end into an HttpResponse,
 * without throwing for network failures. Send sets up a fresh curl handle and a Transfer on its
 * stack; curl then calls back into OnHeader, OnBody, OnUpload and OnProgress, which share that
 * Transfer. The curl result code, the HTTP status and the flag left by OnBody together decide the
 * final error. The encoding helpers at the end work on plain strings and need no client.
 */
#include "services/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace net {

namespace {

// curl's global setup must run before any handle is made and is not thread-safe in every libcurl,
// so call_once lets clients be constructed on several threads.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state behind the `void* user` of the four callbacks. It points into Send's argument and
// local response, which works because curl_easy_perform returns only after the last callback.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    bool tooLarge = false;
    std::size_t uploadOffset = 0;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit, while one of exactly
    // `maxResponseBytes` still passes. CURLOPT_MAXFILESIZE_LARGE alone is not enough in every
    // libcurl when the server announces no length.
    if (t->response->body.size() + n > t->request->maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->response->body.append(data, n);
    return n;
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// curl passes one complete header line per call, status lines included. Any return other than `n`
// would make curl fail the transfer, so lines of no interest return `n` as well.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a 100 Continue): start over
        t->response->etag.clear();
        t->response->contentType.clear();
        return n;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive: "ETag" and "etag" must both match.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Trim removes the space after the colon and the line ending that curl leaves on. The quotes
    // of an ETag stay, since If-Match has to send them back unchanged.
    if (name == "etag") t->response->etag = Trim(line.substr(colon + 1));
    if (name == "content-type") t->response->contentType = Trim(line.substr(colon + 1));
    return n;
}

std::size_t OnUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string& body = t->request->body;
    // `uploadOffset` never passes the body's size, so the subtraction cannot wrap. With a body of
    // 100000 bytes and a buffer of 65536, the calls return 65536 and then 34464; a further one
    // would return 0, which means the end of the data.
    const std::size_t n = std::min(size * count, body.size() - t->uploadOffset);
    std::memcpy(buffer, body.data() + t->uploadOffset, n);
    t->uploadOffset += n;
    return n;
}

// curl calls this repeatedly while the transfer runs, on the thread that called Send. A return of
// 1 ends curl_easy_perform with CURLE_ABORTED_BY_CALLBACK, which Send reports as Cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->cancel && t->request->cancel->load()) return 1;  // aborts the transfer
    if (t->request->isCancelled && t->request->isCancelled()) return 1;
    // The total is 0 when there is nothing to upload, so a GET never reports progress.
    if (t->request->onUploadProgress && ultotal > 0) t->request->onUploadProgress(ulnow, ultotal);
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool IsHttps(const std::string& url) {
    // Eight characters for the scheme and at least one for the host.
    if (url.size() < 9) return false;
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "https://";
}

}  // namespace

std::string HttpResponse::Describe() const {
    switch (error) {
        case HttpError::None: return "HTTP status " + std::to_string(status);
        case HttpError::BadAddress: return "not an https address";
        case HttpError::Network: return "network error: " + message;
        case HttpError::Tls: return "TLS error: " + message;
        case HttpError::Timeout: return "timed out";
        case HttpError::TooLarge: return "response too large";
        case HttpError::Truncated: return "response cut short";
        case HttpError::Cancelled: return "cancelled";
    }
    return message;
}

HttpClient::HttpClient(HttpClientDef def) : def_(std::move(def)) { GlobalInit(); }

HttpResponse HttpClient::Send(const HttpRequest& request) const {
    HttpResponse response;
    if (!IsHttps(request.url)) {
        response.sent = false;
        response.error = HttpError::BadAddress;
        response.message = "not an https address";
        return response;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        response.sent = false;
        response.error = HttpError::Network;
        response.message = "could not start a transfer";
        return response;
    }
    // Asked once before connecting, so that a request cancelled beforehand can report `sent` as
    // false. A cancel during the transfer leaves `sent` true, because the server may have received
    // it.
    if ((request.cancel && request.cancel->load()) || (request.isCancelled && request.isCancelled())) {
        response.sent = false;
        response.error = HttpError::Cancelled;
        response.message = "cancelled";
        return response;
    }
    Transfer t{&request, &response};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A 3xx therefore comes back as an ordinary status for which Ok() is false, and the bearer is
    // not carried on to another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The server's certificate and name are always checked.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!def_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, def_.caFile.c_str());
    // curl takes milliseconds: 1.5 seconds becomes 1500. A value that comes to 0 switches this
    // limit off in curl.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Progress calls are off by default in curl; without this line neither cancelling nor upload
    // progress would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    // curl keeps only the pointer to this list, so it has to live until curl_easy_perform has
    // returned.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
    for (const auto& [name, value] : request.headers) add(name + ": " + value);
    if (!request.bearer.empty()) add("Authorization: Bearer " + request.bearer);
    if (!request.contentType.empty()) add("Content-Type: " + request.contentType);
    if (!request.ifMatch.empty()) add("If-Match: " + request.ifMatch);
    if (request.ifNoneMatchAny) add("If-None-Match: *");
    add("Expect:");  // no 100-continue round trip for small bodies

    if (request.method == "PUT") {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, OnUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &t);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method == "POST") {
        // curl does not copy the body here; it reads `request.body` during the transfer. The
        // explicit size below lets the body contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode rc = curl_easy_perform(c);
    // Read on failure too: the status stays 0 when no answer began, and the CURLE_RECV_ERROR case
    // depends on that.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    switch (rc) {
        case CURLE_OK: break;
        case CURLE_OPERATION_TIMEDOUT: response.error = HttpError::Timeout; break;
        case CURLE_ABORTED_BY_CALLBACK: response.error = HttpError::Cancelled; break;
        case CURLE_FILESIZE_EXCEEDED: response.error = HttpError::TooLarge; break;
        case CURLE_WRITE_ERROR:
            // `tooLarge` tells OnBody's deliberate stop from other write errors.
            response.error = t.tooLarge ? HttpError::TooLarge : HttpError::Network;
            break;
        case CURLE_PARTIAL_FILE: response.error = HttpError::Truncated; break;
        case CURLE_RECV_ERROR:
            // A connection that breaks after the answer began is a cut-short answer.
            response.error = response.status != 0 ? HttpError::Truncated : HttpError::Network;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            response.error = HttpError::Tls;
            // These failures come before the request goes out. A timeout leaves `sent` true, since
            // it can also strike after the server has the request.
            response.sent = false;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            response.error = HttpError::Network;
            response.sent = false;
            break;
        default: response.error = HttpError::Network; break;
    }
    if (rc != CURLE_OK) response.message = curl_easy_strerror(rc);
    // A partial body is dropped so that it cannot be taken for a whole one; the status and the
    // headers already read stay.
    if (response.error != HttpError::None) response.body.clear();
    return response;
}

std::string UrlEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: isalnum and the shift need values from 0 to 255. Byte 0xC3 gives
    // 0xC and 0x3, so "%C3"; a space becomes "%20", not "+".
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// Decodes in one pass, so "%2541" gives "%41" and not "A". A '%' without two hex digits after it
// is kept as it stands: "100%" is unchanged.
std::string UrlDecode(const std::string& value, bool plusIsSpace) {
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch == '%') {
            const int hi = i + 1 < value.size() ? digit(value[i + 1]) : -1;
            const int lo = i + 2 < value.size() ? digit(value[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop's own step skips the '%'.
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && ch == '+') ? ' ' : ch;
    }
    return out;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field adds at least "=", so `out` is empty only before the first one, even when
        // names are empty.
        if (!out.empty()) out += '&';
        out += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return out;
}

}  // namespace net
