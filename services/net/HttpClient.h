#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// HTTPS requests on libcurl for the networked services: TLS verification is
/// always on, only https addresses are accepted, redirects are not followed,
/// every request has timeouts and a bound on the response size, and it can be
/// cancelled from another thread. Nothing here writes to the log, so a token
/// in a header or a body never reaches it.
namespace net {

enum class HttpError {
    None,
    BadAddress,  ///< not an https address
    Network,     ///< could not connect, or the connection broke before an answer
    Tls,         ///< the server's certificate or name did not verify
    Timeout,
    TooLarge,    ///< the response passed `maxResponseBytes`
    Truncated,   ///< the connection ended before the whole response arrived
    Cancelled,
};

/// One request. Defaults are a GET with a 1 MiB response bound.
struct HttpRequest {
    std::string method = "GET";
    std::string url;                                          ///< https only
    std::vector<std::pair<std::string, std::string>> headers;  ///< extra headers, name and value
    std::string bearer;       ///< sent as "Authorization: Bearer ..." when not empty
    std::string body;         ///< sent when not empty, or for PUT and POST
    std::string contentType;  ///< of the body
    std::string ifMatch;      ///< "If-Match": write only over this version (an ETag)
    bool ifNoneMatchAny = false;  ///< "If-None-Match: *": write only when nothing is there yet
    std::size_t maxResponseBytes = 1 << 20;
    double timeoutSeconds = 15;       ///< the whole request
    double connectTimeoutSeconds = 5;
    /// Set from any thread to end the request soon with `HttpError::Cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    /// The same as a question asked several times a second (a caller's own token).
    std::function<bool()> isCancelled;
    /// Called on the request's thread with the bytes of the body sent so far and in all.
    std::function<void(std::int64_t sent, std::int64_t total)> onUploadProgress;
};

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;  ///< the HTTP status when an answer arrived
    std::string body;
    std::string etag;
    std::string contentType;
    std::string message;  ///< what went wrong, for the log; never holds a header or body
    /// False when the request surely never reached the server (no
    /// connection, no TLS session): a secret in it was not spent.
    bool sent = true;

    /// An answer arrived whole with a 2xx status.
    bool Ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    /// A short description for a log line: the error or the status.
    std::string Describe() const;
};

struct HttpClientDef {
    /// A PEM file of certificate authorities to trust instead of the
    /// system's (a private deployment, the tests); empty for the system's.
    std::string caFile;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientDef def = {});
    /// Sends one request and waits for its end; safe from any thread.
    HttpResponse Send(const HttpRequest& request) const;
    const HttpClientDef& def() const { return def_; }

private:
    HttpClientDef def_;
};

/// Percent-encodes a value for a query or a form body.
std::string UrlEncode(const std::string& value);
/// Percent-decodes ("+" as a space when `plusIsSpace`).
std::string UrlDecode(const std::string& value, bool plusIsSpace = true);
/// "a=1&b=2" with every name and value encoded.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace net
