/*
 * Turns a name and an e-mail address, typed into a form or read back from a small JSON file, into
 * a signed-in account with a token and an avatar address. Interactive and silent sign-in both
 * build the account in AccountFor and treat an empty token as a failure; they differ in where the
 * profile comes from. pending_ holds the task of the interactive sign-in, and a newer sign-in, a
 * sign-out or the destructor cancels it. The avatar address carries all that the picture request
 * needs, so drawing one reads neither the profile file nor the service.
 */
#include "services/LocalSignInService.h"

#include <nlohmann/json.hpp>

#include "art/Avatar.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/Png.h"
#include "services/LocalAccounts.h"
#include "services/LocalProfileForm.h"

namespace {
// Works byte by byte, so a multi-byte character becomes several escapes: the bytes C3 AB give
// "%C3%AB", and a space (0x20) gives "%20" from its high half 2 and low half 0. The unsigned type
// keeps bytes from 0x80 up valid as table indexes.
std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Undoes PercentEncode. A percent sign without two hex digits after it is copied as it stands, so
// "50%" stays "50%", and the digit test also keeps std::stoi from throwing.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
            std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

LocalSignInService::LocalSignInService(std::string profileFile, std::shared_ptr<LocalTokenIssuer> tokens)
    : profileFile_(std::move(profileFile)), tokens_(std::move(tokens)) {}

LocalSignInService::~LocalSignInService() {
    if (pending_) pending_->SetCancelled("the sign-in service closed");
}

std::string LocalSignInService::AvatarUrl(const std::string& displayName, const std::string& email) {
    return "avatar://" + LocalUserId(email) + "?name=" + PercentEncode(displayName);
}

// Falls back to an empty, signed-out profile when the file cannot be read or holds no JSON object.
// When only the field check fails, the name and address are still returned, so the form can show
// them for correction.
LocalSignInService::Profile LocalSignInService::Load() const {
    Profile profile;
    auto file = engine::Platform::ReadRegularFile(profileFile_, {.maxBytes = 16 * 1024, .followLinks = false});
    if (file.status != engine::Platform::FileRead::Status::Ok) return profile;
    // With exceptions switched off, bad input yields a discarded value, which the object test
    // below also catches.
    nlohmann::json j = nlohmann::json::parse(file.bytes, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Warning("The local profile file " + profileFile_ + " is not JSON; it is ignored");
        return profile;
    }
    // Each key is tested for presence and type before it is read, since converting a value of the
    // wrong type would throw; a bad entry keeps its default and the others still load.
    if (j.contains("displayName") && j["displayName"].is_string()) profile.displayName = j["displayName"];
    if (j.contains("email") && j["email"].is_string()) profile.email = j["email"];
    if (j.contains("signedIn") && j["signedIn"].is_boolean()) profile.signedIn = j["signedIn"];
    // A hand-edited file is held to the form's rules.
    if (!CheckLocalProfile(profile.displayName, profile.email).empty()) profile.signedIn = false;
    return profile;
}

void LocalSignInService::Save(const Profile& profile) const {
    nlohmann::json j = {{"displayName", profile.displayName}, {"email", profile.email}, {"signedIn", profile.signedIn}};
    engine::Platform::WriteFileAtomically(profileFile_, j.dump(2) + "\n");
}

// The user id in the token and the one in the avatar address both derive from the e-mail address,
// so a changed display name keeps the same id. Without an issuer the token stays empty, which both
// callers report as Unavailable.
SignInAccount LocalSignInService::AccountFor(const Profile& profile) const {
    SignInAccount account;
    account.displayName = profile.displayName;
    account.email = profile.email;
    account.pictureUrl = AvatarUrl(profile.displayName, profile.email);
    if (tokens_)
        account.idToken = tokens_->Issue({LocalUserId(profile.email), profile.email, profile.displayName});
    return account;
}

CloudTaskPtr<SignInAccount> LocalSignInService::SignIn() {
    if (pending_) pending_->SetCancelled("another sign-in started");
    auto task = NewCloudTask<SignInAccount>();
    // Replaced before Open, because Open cancels a form that is still showing, and that form's
    // callback compares pending_ with its own task. Finding the new task there, it leaves pending_
    // alone.
    pending_ = task;
    Profile last = Load();
    std::weak_ptr<CloudTask<SignInAccount>> weak = task;
    LocalProfileForm::Open(
        last.displayName, last.email,
        [this, weak](const std::string& name, const std::string& email) {
            auto t = weak.lock();
            if (!t) return;
            Profile profile{name, email, true};
            Save(profile);
            SignInAccount account = AccountFor(profile);
            if (account.idToken.empty()) t->SetFailed(CloudError::Unavailable, "no random source for a token");
            else t->SetResult(std::move(account));
            if (pending_ == t) pending_.reset();
        },
        [this, weak] {
            auto t = weak.lock();
            if (!t) return;
            t->SetCancelled("the player closed the form");
            if (pending_ == t) pending_.reset();
        });
    return task;
}

// The task is already settled when it is returned. pending_ is not touched, so a form that is open
// stays open.
CloudTaskPtr<SignInAccount> LocalSignInService::SignInSilently() {
    auto task = NewCloudTask<SignInAccount>();
    Profile profile = Load();
    if (!profile.signedIn) {
        task->SetFailed(CloudError::Unavailable, "no local profile is signed in on this machine");
        return task;
    }
    SignInAccount account = AccountFor(profile);
    if (account.idToken.empty()) task->SetFailed(CloudError::Unavailable, "no random source for a token");
    else task->SetResult(std::move(account));
    return task;
}

void LocalSignInService::SignOut() {
    // Cancelling the form runs its callback, which normally settles and clears pending_; the next
    // two lines cover a task that is left without a form.
    if (auto* form = LocalProfileForm::Instance.get()) form->Cancel();
    if (pending_) pending_->SetCancelled("signed out");
    pending_.reset();
    if (tokens_) tokens_->RevokeAll();
    Profile profile = Load();
    // Only the flag changes, so the next form still opens filled in, and nothing is written when
    // no profile was signed in.
    if (profile.signedIn) {
        profile.signedIn = false;
        Save(profile);
    }
}

// --- Pictures ---

CloudTaskPtr<PictureBytes> LocalPictureRequest::Fetch(const std::string& url, std::size_t maxBytes,
                                                      CancellationToken cancel) {
    auto task = NewCloudTask<PictureBytes>();
    const std::string scheme = "avatar://";
    if (url.rfind(scheme, 0) != 0) {
        task->SetFailed(CloudError::Unavailable, "the local mode fetches no pictures from outside");
        return task;
    }
    // The token is looked at just once, since the drawing below runs to its end within this call.
    if (cancel.IsCancellationRequested()) {
        task->SetCancelled();
        return task;
    }
    std::string rest = url.substr(scheme.size());
    std::size_t query = rest.find("?name=");
    std::string id = rest.substr(0, query);
    std::string name = query == std::string::npos ? std::string() : PercentDecode(rest.substr(query + 6));
    std::string png = engine::EncodePng(art::Avatar(name, id, 256));
    if (png.empty()) task->SetFailed(CloudError::BadResponse, "the avatar could not be drawn");
    else if (png.size() > maxBytes) task->SetFailed(CloudError::TooLarge, "the avatar is too large");
    else task->SetResult({std::move(png), "image/png"});
    return task;
}
