#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/LocalAccounts.h"
#include "services/PictureRequest.h"
#include "services/SignInService.h"

/// A sign-in service for tests: an interactive sign-in waits until the test
/// completes or cancels it (from any thread); a silent one answers at once
/// with the account set in `silentAccount` (none: Unavailable). Identity
/// tokens come from the issuer the local cloud service checks, so a signed-in
/// account reaches the local bucket as a real one would.
class OnlineScriptedSignIn : public SignInService {
public:
    explicit OnlineScriptedSignIn(std::shared_ptr<LocalTokenIssuer> tokens) : tokens(std::move(tokens)) {}

    void Configure(const SignInConfiguration& configuration) override { configured.push_back(configuration); }
    CloudTaskPtr<SignInAccount> SignIn() override;
    CloudTaskPtr<SignInAccount> SignInSilently() override;
    void SignOut() override;

    /// An account with a fresh token for `name` and `email`; `pictureUrl`
    /// empty gives the local avatar address.
    SignInAccount Account(const std::string& name, const std::string& email, const std::string& pictureUrl = "");
    /// Ends the pending interactive sign-in.
    void Complete(const std::string& name, const std::string& email, const std::string& pictureUrl = "");
    void Cancel();
    void Fail(CloudError kind, const std::string& message);

    std::shared_ptr<LocalTokenIssuer> tokens;
    std::vector<SignInConfiguration> configured;
    CloudTaskPtr<SignInAccount> pending;
    std::unique_ptr<SignInAccount> silentAccount;
    int interactive = 0, silent = 0, signOuts = 0;
};

/// A picture request for tests that answers every fetch with `bytes` (or
/// fails with `failure` when it is set), and records the addresses asked for.
class OnlineScriptedPicture : public PictureRequest {
public:
    CloudTaskPtr<PictureBytes> Fetch(const std::string& url, std::size_t maxBytes, CancellationToken cancel) override;

    std::string bytes;
    CloudError failure = CloudError::None;
    std::vector<std::string> asked;
};
