#pragma once
#include <atomic>
#include <map>
#include <string>

/// The redirect listener of a desktop sign-in: an HTTP listener on
/// 127.0.0.1 on a free port that the system browser returns to with the
/// authorization response. It takes the one request to "/callback", answers
/// it with a short page and closes; other requests (a browser's icon) get 404.
namespace net {

class LoopbackRedirect {
public:
    LoopbackRedirect() = default;
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    /// Binds 127.0.0.1 on a port the system picks. False with `error` on failure.
    bool Open(std::string& error);
    int Port() const { return port; }
    /// "http://127.0.0.1:PORT/callback"
    std::string RedirectUri() const;

    struct Result {
        enum class Kind { Received, TimedOut, Cancelled, Failed } kind = Kind::Failed;
        std::map<std::string, std::string> query;  ///< the callback's parameters, decoded
        std::string error;                         ///< Failed: what went wrong
    };
    /// Waits for the callback request, at most `timeoutSeconds`, checking
    /// `cancel` (when given) several times a second.
    Result Wait(double timeoutSeconds, const std::atomic<bool>* cancel);
    void Close();

private:
    int listener = -1;
    int port = 0;
};

}  // namespace net
