#pragma once
#include <memory>
#include <string>

#include "services/PictureRequest.h"
#include "services/SignInService.h"

class LocalTokenIssuer;

/// The sign-in of the local mode. An interactive sign-in opens the local
/// profile form (LocalProfileForm); its name and e-mail address become the
/// account, with a fresh identity token from the machine's issuer and a
/// generated avatar as its picture ("avatar://<id>?name=<name>"). The last
/// profile is kept in `profileFile` (no token in it), so that a silent
/// sign-in works after a restart and the form opens filled in; a sign-out
/// marks it signed out, which makes a silent sign-in fail.
class LocalSignInService : public SignInService {
public:
    LocalSignInService(std::string profileFile, std::shared_ptr<LocalTokenIssuer> tokens);
    ~LocalSignInService() override;

    void Configure(const SignInConfiguration& configuration) override { configuration_ = configuration; }
    CloudTaskPtr<SignInAccount> SignIn() override;
    CloudTaskPtr<SignInAccount> SignInSilently() override;
    void SignOut() override;

    const SignInConfiguration& configuration() const { return configuration_; }
    const std::string& profileFile() const { return profileFile_; }

    /// The picture address of a local profile.
    static std::string AvatarUrl(const std::string& displayName, const std::string& email);

private:
    struct Profile {
        std::string displayName, email;
        bool signedIn = false;
    };
    Profile Load() const;
    void Save(const Profile& profile) const;
    SignInAccount AccountFor(const Profile& profile) const;

    std::string profileFile_;
    std::shared_ptr<LocalTokenIssuer> tokens_;
    SignInConfiguration configuration_;
    CloudTaskPtr<SignInAccount> pending_;  // the form's task while it is open
};

/// The picture request of the local mode: draws the generated avatar of an
/// "avatar://" address; any other address fails as Unavailable.
class LocalPictureRequest : public PictureRequest {
public:
    CloudTaskPtr<PictureBytes> Fetch(const std::string& url, std::size_t maxBytes, CancellationToken cancel) override;
};
