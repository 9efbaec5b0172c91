#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "services/net/HttpClient.h"

/// Objects of a storage bucket over HTTPS (WebDAV-style: GET to read, PUT to
/// write): the ID token as the bearer, every write conditional on the
/// version read (its ETag, "If-Match"), or on there being none yet
/// ("If-None-Match: *"), so that two writers never overwrite each other
/// unseen: the second one gets a conflict and reads again.
namespace net {

struct BucketRead {
    enum class Status { Found, Missing, Failed, Cancelled } status = Status::Failed;
    std::string body;
    std::string etag;   ///< the version read; empty when the server sent none
    std::string error;  ///< Failed: why, for the log
    long httpStatus = 0;
};

struct BucketWrite {
    enum class Status { Written, Conflict, Failed, Cancelled } status = Status::Failed;
    std::string etag;  ///< the new version when the server sent it
    std::string error;
    long httpStatus = 0;
};

struct BucketStoreDef {
    std::string bucketUrl;  ///< https address of the folder, e.g. "https://store.example.org/bucket/users"
    std::size_t maxObjectBytes = 1 << 20;
    double timeoutSeconds = 15;
};

class BucketStore {
public:
    BucketStore(BucketStoreDef def, HttpClient http);

    /// The object `name` of the bucket.
    BucketRead Download(const std::string& name, const std::string& bearer, const std::atomic<bool>* cancel = nullptr) const;
    /// Writes `name` when its version is still `ifMatch`, or, with an empty
    /// `ifMatch`, only when it does not exist yet.
    BucketWrite Upload(const std::string& name, const std::string& body, const std::string& contentType,
                       const std::string& ifMatch, const std::string& bearer,
                       const std::function<void(std::int64_t, std::int64_t)>& progress = {},
                       const std::atomic<bool>* cancel = nullptr) const;
    /// The address of `name`.
    std::string ObjectUrl(const std::string& name) const;
    const BucketStoreDef& def() const { return def_; }

private:
    BucketStoreDef def_;
    HttpClient http;
};

}  // namespace net
