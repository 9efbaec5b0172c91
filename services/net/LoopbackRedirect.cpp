#include "services/net/LoopbackRedirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "services/net/HttpClient.h"

namespace net {

namespace {

// A request line and headers from a browser fit well within this.
constexpr std::size_t kMaxRequestBytes = 16 * 1024;

void Reply(int fd, const char* status, const std::string& body) {
    const std::string text = std::string("HTTP/1.1 ") + status +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                             "Connection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    std::size_t sent = 0;
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection the
    // browser has closed into an error return instead of a SIGPIPE that could end the process.
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Splits on '&' and '=' before decoding, so an encoded "%26" inside a value does not split it. The
// first of several equal names wins: "a=1&b&a=2" gives a as "1" and b as "".
std::map<std::string, std::string> ParseQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            const std::string name = UrlDecode(pair.substr(0, eq));
            if (!out.count(name)) out[name] = eq == std::string::npos ? "" : UrlDecode(pair.substr(eq + 1));
        }
        // After the last pair this is one past the query's size, which ends the loop.
        start = end + 1;
    }
    return out;
}

// Reads the request head of one connection, with a short deadline of its own.
bool ReadHead(int fd, std::string& head) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Worked out anew on each round, so the five seconds bound the whole head and not each
        // single read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || head.size() > kMaxRequestBytes) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

LoopbackRedirect::~LoopbackRedirect() { Close(); }

bool LoopbackRedirect::Open(std::string& error) {
    // Lets Open be called again without leaking the earlier socket.
    Close();
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("redirect listener: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = std::string("redirect listener: ") + std::strerror(errno);
        Close();
        return false;
    }
    port = ntohs(addr.sin_port);
    return true;
}

// The path must stay the same as the one Wait compares with. The port is known only after Open.
std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port) + "/callback"; }

LoopbackRedirect::Result LoopbackRedirect::Wait(double timeoutSeconds, const std::atomic<bool>* cancel) {
    Result result;
    if (listener < 0) {
        result.error = "redirect listener is not open";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (cancel && cancel->load()) {
            result.kind = Result::Kind::Cancelled;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.kind = Result::Kind::TimedOut;
            return result;
        }
        pollfd p{listener, POLLIN, 0};
        // Waits at most 100 ms at a time, so that the cancel flag and the deadline are looked at
        // again even when nobody connects.
        if (poll(&p, 1, 100) <= 0) continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string head;
        const bool read = ReadHead(fd, head);
        const std::string line = head.substr(0, head.find("\r\n"));
        // "GET /callback?... HTTP/1.1"
        const auto sp1 = line.find(' ');
        const auto sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
        const std::string method = line.substr(0, sp1);
        const std::string target = sp2 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
        const std::string path = target.substr(0, target.find('?'));
        // Browsers may ask for other things, such as an icon; those get a 404 and the wait goes
        // on.
        if (!read || method != "GET" || path != "/callback") {
            Reply(fd, "404 Not Found", "<!doctype html><title>Tunnel Street</title><p>Nothing here.</p>");
            close(fd);
            continue;
        }
        const auto q = target.find('?');
        result.query = ParseQuery(q == std::string::npos ? "" : target.substr(q + 1));
        Reply(fd, "200 OK",
              "<!doctype html><title>Tunnel Street</title><p>You can close this page and go back to Tunnel "
              "Street.</p>");
        close(fd);
        result.kind = Result::Kind::Received;
        // Only this outcome closes the listener; after a timeout or a cancel it stays open, and
        // Wait can be called again.
        Close();
        return result;
    }
}

// Setting -1 makes repeated calls harmless, which Open and the destructor rely on.
void LoopbackRedirect::Close() {
    if (listener >= 0) close(listener);
    listener = -1;
}

}  // namespace net
