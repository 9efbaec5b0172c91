/*
 * Stores each object as a plain file under one folder, with a hidden content-type file and a
 * hidden lock file beside it. Download and Upload turn the reference into a path on the calling
 * thread, then queue a job; a single worker thread runs the jobs in order of arrival, and each job
 * completes its task. A lock per object keeps other processes using this store apart, and a
 * version is a hash of the content, so none has to be stored. Destruction lets the running job
 * finish and cancels those still queued.
 */
#include "services/LocalFolderStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Platform.h"

namespace {

// The hidden files beside an object.
std::string MetaFileOf(const std::string& file) {
    // /b/reg.json gives /b/.reg.json.meta. Without a slash, npos + 1 wraps to 0 and the whole
    // string is taken as the name.
    auto slash = file.rfind('/');
    return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".meta";
}
std::string LockFileOf(const std::string& file) {
    auto slash = file.rfind('/');
    return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".lock";
}

// Refusing a leading dot keeps out "..", which would climb out of the folder, and names that could
// collide with the hidden files. A 200-byte name grows to 206 with the dot and suffix, within the
// 255 bytes that Linux file systems usually allow.
bool PlainName(const std::string& s) {
    if (s.empty() || s.front() == '.' || s.size() > 200) return false;
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\\' || (unsigned char)c < 0x20 || c == 0x7f; });
}

// Holds an flock on a lock file beside the object for as long as it lives.
class FileLock {
public:
    // On failure `error` is set and Held() is false, so test Held() before touching the object.
    // The lock file stays behind on purpose of the scheme: if it were removed, one process could
    // hold the old file while another locked a new one at the same path.
    FileLock(const std::string& path, bool exclusive, std::string& error) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error = "cannot open the lock file " + path + ": " + std::strerror(errno);
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "the lock file " + path + " is not a regular file";
            Release();
            return;
        }
        // Waits without a time limit; a signal that interrupts the wait only leads to another try.
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno == EINTR) continue;
            error = "cannot lock " + path + ": " + std::strerror(errno);
            Release();
            return;
        }
    }
    ~FileLock() { Release(); }
    bool Held() const { return fd_ >= 0; }

private:
    void Release() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
        // The destructor runs even after the constructor has released. The -1 prevents a second
        // close, which could hit a descriptor opened in the meantime under the same number.
        fd_ = -1;
    }
    int fd_ = -1;
};

// What lies at a path: nothing, a regular file, or something else.
enum class Kind { Missing, Regular, Other };
// lstat examines a link itself, so a symbolic link is Other even when it leads to a regular file.
// Errors besides ENOENT are Other too, so an object that cannot be examined is not taken for an
// absent one.
Kind KindOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Kind::Missing : Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

// A missing or unreadable file gives an empty type, and the download still succeeds. The line end
// removed here is the one Upload writes.
std::string ReadContentType(const std::string& meta) {
    engine::Platform::FileRead r = engine::Platform::ReadRegularFile(meta, {.maxBytes = 4096, .followLinks = false});
    if (r.status != engine::Platform::FileRead::Status::Ok) return {};
    std::string type = r.bytes;
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r')) type.pop_back();
    return type;
}

}  // namespace

LocalFolderStore::LocalFolderStore(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    // Started in the body, once all members exist, because WorkerLoop uses the mutex, the queue
    // and the condition variable straight away.
    worker_ = std::thread([this] { WorkerLoop(); });
}

LocalFolderStore::~LocalFolderStore() {
    std::deque<std::pair<std::function<void()>, std::function<void()>>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Taken under the same lock that sets stopping_, so no job falls between: an Enqueue that
        // comes later sees the flag and drops its job itself.
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    // Waits for the job in hand, so a long transfer delays destruction. The dropped jobs are
    // cancelled after this, outside the lock.
    if (worker_.joinable()) worker_.join();
    for (auto& job : dropped)
        if (job.second) job.second();
}

// A SHA-256 digest as 64 hex digits between double quotes, 66 characters in all. Equal bytes give
// equal versions, so content that was changed and then changed back matches its old version again.
std::string LocalFolderStore::VersionOf(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string tag = "\"";
    for (unsigned i = 0; i < length; ++i) {
        tag += hex[digest[i] >> 4];
        tag += hex[digest[i] & 15];
    }
    return tag + "\"";
}

// Joins the checked segments of the path to the folder. Index 0 is skipped as the leading slash,
// so /a/b.json passes two segments and ends as the folder plus /a/b.json. An empty result means
// `error` is set.
std::string LocalFolderStore::FileOf(const StorageReference& ref, std::string& error) const {
    std::string path = ref.Path();
    std::string file = folder_;
    std::size_t start = 1, count = 0;
    // The <= makes an empty last segment visible: for /a/ start reaches 3, the size, and the empty
    // rest is refused, as is a doubled slash. Only an empty path skips the loop, and the count
    // catches it.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        if (!PlainName(segment)) {
            error = "not an object address of the local store: " + ref.url;
            return {};
        }
        file += "/" + segment;
        ++count;
        start = end + 1;
    }
    if (count == 0) {
        error = "not an object address of the local store: " + ref.url;
        return {};
    }
    return file;
}

void LocalFolderStore::Enqueue(std::function<void()> job, std::function<void()> onDropped) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.emplace_back(std::move(job), std::move(onDropped));
            wake_.notify_one();
            return;
        }
    }
    // Runs on the calling thread, so a task refused during shutdown still ends. The lock is
    // already released, so the callback cannot deadlock on it.
    onDropped();
}

void LocalFolderStore::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping wins over waiting jobs; the destructor has taken those to cancel them.
            if (stopping_) return;
            job = std::move(jobs_.front().first);
            jobs_.pop_front();
        }
        // Runs outside the lock, so callers can queue more meanwhile. The drop callback went with
        // pop_front, so the job itself must complete the task on each of its paths.
        job();
    }
}

// An address that maps to no file fails as NotFound, but a valid address with nothing stored
// succeeds with a default StoredObject.
CloudTaskPtr<StoredObject> LocalFolderStore::Download(const StorageReference& ref, std::size_t maxBytes,
                                                      CancellationToken cancel) {
    auto task = NewCloudTask<StoredObject>();
    std::string error;
    std::string file = FileOf(ref, error);
    if (file.empty()) {
        task->SetFailed(CloudError::NotFound, error);
        return task;
    }
    // The job may run after this call has returned, so it captures copies and no reference to the
    // arguments.
    Enqueue(
        [task, file, maxBytes, cancel] {
            if (cancel.IsCancellationRequested()) {
                task->SetCancelled();
                return;
            }
            std::string lockError;
            std::error_code ec;
            std::filesystem::path folder = std::filesystem::path(file).parent_path();
            // Tested before locking, because the lock file lies in this folder and could not be
            // created without it.
            if (!std::filesystem::is_directory(folder, ec)) {
                // No folder yet: nothing was ever stored there.
                task->SetResult(StoredObject{});
                return;
            }
            // Shared, so several processes can read at once, while an upload cannot replace the
            // content or its type between the two reads below.
            FileLock lock(LockFileOf(file), false, lockError);
            if (!lock.Held()) {
                task->SetFailed(CloudError::Transport, lockError);
                return;
            }
            Kind kind = KindOf(file);
            if (kind == Kind::Missing) {
                task->SetResult(StoredObject{});
                return;
            }
            if (kind == Kind::Other) {
                task->SetFailed(CloudError::BadResponse, "the stored object " + file + " is not a regular file");
                return;
            }
            engine::Platform::FileRead r = engine::Platform::ReadRegularFile(file, {.maxBytes = maxBytes, .followLinks = false});
            switch (r.status) {
                case engine::Platform::FileRead::Status::Ok: break;
                // The file can still vanish after KindOf if something that ignores the lock
                // removes it; that counts as absent too.
                case engine::Platform::FileRead::Status::Missing: task->SetResult(StoredObject{}); return;
                case engine::Platform::FileRead::Status::TooLarge:
                    task->SetFailed(CloudError::TooLarge, "the stored object is larger than " +
                                                              std::to_string(maxBytes) + " bytes");
                    return;
                default: task->SetFailed(CloudError::Transport, r.error); return;
            }
            StoredObject object;
            object.found = true;
            object.version = VersionOf(r.bytes);
            object.contentType = ReadContentType(MetaFileOf(file));
            object.content = std::move(r.bytes);
            // The last point where a cancellation counts, so a request made during the read still
            // ends the task as Cancelled.
            if (cancel.IsCancellationRequested()) {
                task->SetCancelled();
                return;
            }
            task->SetResult(std::move(object));
        },
        [task] { task->SetCancelled("the store closed"); });
    return task;
}

CloudTaskPtr<UploadResult> LocalFolderStore::Upload(const StorageReference& ref, UploadRequest request,
                                                    std::function<void(TransferProgress)> progress,
                                                    CancellationToken cancel) {
    auto task = NewCloudTask<UploadResult>();
    std::string error;
    std::string file = FileOf(ref, error);
    if (file.empty()) {
        task->SetFailed(CloudError::NotFound, error);
        return task;
    }
    Enqueue(
        [task, file, request = std::move(request), progress = std::move(progress), cancel] {
            if (cancel.IsCancellationRequested()) {
                task->SetCancelled();
                return;
            }
            std::string folder = std::filesystem::path(file).parent_path().string();
            // Must come before the lock, whose file is created in this folder.
            std::string prepared = engine::Platform::PrepareWritableFolder(folder);
            if (!prepared.empty()) {
                task->SetFailed(CloudError::Transport, prepared);
                return;
            }
            std::string lockError;
            FileLock lock(LockFileOf(file), true, lockError);
            if (!lock.Held()) {
                task->SetFailed(CloudError::Transport, lockError);
                return;
            }
            // The condition is checked and the file replaced under the
            // exclusive lock: no other upload of any process comes between.
            Kind kind = KindOf(file);
            if (kind == Kind::Other) {
                task->SetFailed(CloudError::BadResponse, "the stored object " + file + " is not a regular file");
                return;
            }
            using Condition = UploadRequest::Condition;
            if (request.condition == Condition::IfNoneMatch && kind == Kind::Regular) {
                task->SetFailed(CloudError::Conflict, "the object exists already");
                return;
            }
            if (request.condition == Condition::IfMatch) {
                if (kind == Kind::Missing) {
                    task->SetFailed(CloudError::Conflict, "the object no longer exists");
                    return;
                }
                // The current version is computed afresh from the file. The bound is 1 GiB; a
                // larger object ends as Transport, not as Conflict.
                engine::Platform::FileRead r = engine::Platform::ReadRegularFile(file, {.maxBytes = std::size_t(1) << 30, .followLinks = false});
                if (r.status != engine::Platform::FileRead::Status::Ok) {
                    task->SetFailed(CloudError::Transport, r.error);
                    return;
                }
                if (VersionOf(r.bytes) != request.version) {
                    task->SetFailed(CloudError::Conflict, "the object changed since it was read");
                    return;
                }
            }
            const auto total = std::int64_t(request.content.size());
            // Progress as the bytes go out, in steps, as a network upload would.
            const std::int64_t step = 16 * 1024;
            // Reports only the steps short of the end: 40000 bytes give 16384 and 32768, and the
            // full count follows after the write. Content of up to 16384 bytes skips the loop. The
            // callback runs on the worker thread with the lock held, so a slow one delays other
            // users of the object.
            for (std::int64_t sent = std::min(step, total); progress && sent < total; sent += step) {
                if (cancel.IsCancellationRequested()) {
                    task->SetCancelled();
                    return;
                }
                progress(TransferProgress{sent, total});
            }
            // The last check before the write. From here the upload runs to its end, so a
            // Cancelled task means the object was not replaced.
            if (cancel.IsCancellationRequested()) {
                task->SetCancelled();
                return;
            }
            std::string writeError;
            if (!engine::Platform::WriteFileAtomically(file, request.content, writeError)) {
                task->SetFailed(CloudError::Transport, writeError);
                return;
            }
            std::string meta = MetaFileOf(file);
            if (!request.contentType.empty() &&
                !engine::Platform::WriteFileAtomically(meta, request.contentType + "\n", writeError)) {
                task->SetFailed(CloudError::Transport, writeError);
                return;
            }
            // An older type file would describe the previous content, so it goes. That there may
            // be none is no error, hence the ignored result.
            if (request.contentType.empty()) ::unlink(meta.c_str());
            if (progress) progress(TransferProgress{total, total});
            // Hashed from the bytes just written, so it is the value a following IfMatch upload
            // has to send.
            task->SetResult(UploadResult{VersionOf(request.content)});
        },
        [task] { task->SetCancelled("the store closed"); });
    return task;
}
