/*
 * Turns object names into HTTPS requests and the client's responses into BucketRead or BucketWrite
 * results. A caller passes the etag from Download as `ifMatch` to Upload, which makes the server
 * refuse the write if another writer came between. Both methods leave the result at its default of
 * Failed until an answer proves otherwise.
 */
#include "services/net/BucketStore.h"

namespace net {

// Strips trailing slashes, so that ObjectUrl can add exactly one: "users//" is kept as "users".
BucketStore::BucketStore(BucketStoreDef def, HttpClient http) : def_(std::move(def)), http(std::move(http)) {
    while (!def_.bucketUrl.empty() && def_.bucketUrl.back() == '/') def_.bucketUrl.pop_back();
}

// UrlEncode also escapes '/', so a name stays one path segment: "a/b" becomes "a%2Fb".
std::string BucketStore::ObjectUrl(const std::string& name) const { return def_.bucketUrl + "/" + UrlEncode(name); }

BucketRead BucketStore::Download(const std::string& name, const std::string& bearer,
                                 const std::atomic<bool>* cancel) const {
    HttpRequest req;
    req.url = ObjectUrl(name);
    req.bearer = bearer;
    req.cancel = cancel;
    req.maxResponseBytes = def_.maxObjectBytes;
    req.timeoutSeconds = def_.timeoutSeconds;
    // Makes caches on the way check with the server first; a stale etag would only lead Upload
    // into a conflict.
    req.headers.push_back({"Cache-Control", "no-cache"});
    HttpResponse res = http.Send(req);
    BucketRead out;
    out.httpStatus = res.status;
    if (res.error == HttpError::Cancelled) {
        out.status = BucketRead::Status::Cancelled;
        return out;
    }
    // A 404 counts as Missing only when its response arrived whole; a broken one falls through to
    // Failed.
    if (res.error == HttpError::None && res.status == 404) {
        out.status = BucketRead::Status::Missing;
        return out;
    }
    if (!res.Ok()) {
        out.error = res.Describe();
        return out;
    }
    out.status = BucketRead::Status::Found;
    out.body = std::move(res.body);
    out.etag = res.etag;
    return out;
}

BucketWrite BucketStore::Upload(const std::string& name, const std::string& body, const std::string& contentType,
                                const std::string& ifMatch, const std::string& bearer,
                                const std::function<void(std::int64_t, std::int64_t)>& progress,
                                const std::atomic<bool>* cancel) const {
    HttpRequest req;
    req.method = "PUT";
    req.url = ObjectUrl(name);
    req.bearer = bearer;
    req.body = body;
    req.contentType = contentType;
    req.ifMatch = ifMatch;
    // Exactly one condition goes with each PUT: If-Match for a known version, or If-None-Match for
    // a first write.
    req.ifNoneMatchAny = ifMatch.empty();
    req.cancel = cancel;
    req.onUploadProgress = progress;
    req.maxResponseBytes = 64 * 1024;
    req.timeoutSeconds = def_.timeoutSeconds;
    HttpResponse res = http.Send(req);
    BucketWrite out;
    out.httpStatus = res.status;
    if (res.error == HttpError::Cancelled) {
        out.status = BucketWrite::Status::Cancelled;
        return out;
    }
    // The server answers 412 when either condition fails, so a first write to an existing name is
    // a Conflict too.
    if (res.error == HttpError::None && res.status == 412) {
        out.status = BucketWrite::Status::Conflict;
        out.error = "the object changed since it was read";
        return out;
    }
    if (!res.Ok()) {
        out.error = res.Describe();
        return out;
    }
    out.status = BucketWrite::Status::Written;
    out.etag = res.etag;
    return out;
}

}  // namespace net
