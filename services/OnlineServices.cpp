// The installed online services and the small value types they share.
#include "services/CloudService.h"
#include "services/PictureRequest.h"
#include "services/SignInService.h"

namespace {
std::shared_ptr<SignInService> gSignIn;
std::shared_ptr<CloudService> gCloud;
std::shared_ptr<PictureRequest> gPicture;
}  // namespace

// Hands out a shared pointer of its own, so a caller can go on using a service after another has
// been installed.
std::shared_ptr<SignInService> SignInService::Current() { return gSignIn; }
// The swap leaves the previous service in the by-value parameter, which is then returned. A caller
// can keep it to install again later, or drop it to release this reference. The other two Install
// functions work the same way.
std::shared_ptr<SignInService> SignInService::Install(std::shared_ptr<SignInService> service) {
    std::swap(gSignIn, service);
    return service;
}

std::shared_ptr<CloudService> CloudService::Current() { return gCloud; }
std::shared_ptr<CloudService> CloudService::Install(std::shared_ptr<CloudService> service) {
    std::swap(gCloud, service);
    return service;
}

std::shared_ptr<PictureRequest> PictureRequest::Current() { return gPicture; }
std::shared_ptr<PictureRequest> PictureRequest::Install(std::shared_ptr<PictureRequest> request) {
    std::swap(gPicture, request);
    return request;
}

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

// --- StorageReference ---

namespace {
// Index just past "scheme://bucket"; the whole length when there is no path.
std::size_t PathStart(const std::string& url) {
    std::size_t scheme = url.find("://");
    std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t slash = url.find('/', from);
    return slash == std::string::npos ? url.size() : slash;
}
}  // namespace

StorageReference StorageReference::Child(const std::string& name) const {
    std::string base = url;
    while (!base.empty() && base.back() == '/' && base.size() > PathStart(base)) base.pop_back();
    std::string child = name;
    while (!child.empty() && child.front() == '/') child.erase(0, 1);
    return StorageReference{base + "/" + child};
}

std::string StorageReference::Path() const {
    std::string path = url.substr(PathStart(url));
    return path.empty() ? "/" : path;
}

// Empty when the path ends in a slash, and so for a bare bucket too, whose path is "/".
std::string StorageReference::Name() const {
    std::string path = Path();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
