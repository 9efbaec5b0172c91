#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "services/CloudService.h"

/// The storage of the local mode: a folder on this machine that every local
/// profile shares, with the semantics of the networked store. An object
/// "scheme://bucket/users/users.txt" is the file "users/users.txt" under the
/// folder (the scheme and the bucket name are not looked at); its version is
/// the SHA-256 of its content (as a strong tag), and its content type is kept
/// in a hidden file beside it.
///
/// Transfers run one after another on the store's worker thread. Each one
/// holds a lock file beside the object (shared for a download, exclusive for
/// an upload) so that other processes on the machine see a conditional
/// upload's check and write as one step; the content is replaced atomically
/// (temporary file, rename), so a reader sees the old or the new file whole.
///
/// Paths: each segment of the reference's path must be a plain name (no
/// "..", no leading dot, no backslash or control character); anything else
/// fails with NotFound. Only regular files are read; a link is refused.
class LocalFolderStore : public CloudStorage {
public:
    explicit LocalFolderStore(std::string folder);
    /// Finishes the transfer in hand and cancels the queued ones.
    ~LocalFolderStore() override;

    CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                        CancellationToken cancel) override;
    CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                      std::function<void(TransferProgress)> progress,
                                      CancellationToken cancel) override;

    const std::string& folder() const { return folder_; }

    /// The file of a reference under the folder; empty (with `error`) when
    /// its path is not one this store serves.
    std::string FileOf(const StorageReference& ref, std::string& error) const;
    /// The version tag of some content, as uploads and downloads report it.
    static std::string VersionOf(const std::string& content);

private:
    void Enqueue(std::function<void()> job, std::function<void()> onDropped);
    void WorkerLoop();

    std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};
