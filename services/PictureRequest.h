#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "services/CloudTask.h"

/// A fetched picture: the bytes as served, not yet decoded (the game decodes
/// them with the image library and rejects what is not a picture).
struct PictureBytes {
    std::string bytes;
    std::string contentType;  ///< as served; informative only
};

/// Fetches an account's picture by its address. The run installs one
/// implementation (the local one reads the generated avatars; the networked
/// one fetches https addresses). FirebaseManager is its only user.
///
/// Fetch is called on the main thread and returns at once; the task
/// completes on any thread (services/CloudTask.h). Outcomes: Succeeded with
/// the bytes; Cancelled; Failed with NotFound, TooLarge (more than
/// `maxBytes`: nothing kept), Transport / Timeout, BadResponse, Unavailable
/// (an address of a scheme this request does not serve).
class PictureRequest {
public:
    virtual ~PictureRequest() = default;
    virtual CloudTaskPtr<PictureBytes> Fetch(const std::string& url, std::size_t maxBytes,
                                             CancellationToken cancel) = 0;

    /// The request of this run; null when none is installed.
    static std::shared_ptr<PictureRequest> Current();
    /// Installs a request (null: none) and returns the previous one.
    static std::shared_ptr<PictureRequest> Install(std::shared_ptr<PictureRequest> request);
};
