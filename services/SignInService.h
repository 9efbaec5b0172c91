#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/CloudTask.h"

/// What the account sign-in asks the identity provider for. Every option but
/// the web client identifier keeps the service's default.
struct SignInConfiguration {
    /// The client identifier that the identity tokens are issued for (the
    /// audience the cloud service accepts).
    std::string webClientId;
    bool requestIdToken = true;
    bool requestProfile = true;  ///< display name and picture address
    bool requestEmail = true;
    bool requestAuthCode = false;
    bool useGameSignIn = false;
    bool forceTokenRefresh = false;
    bool hidePopups = false;
    std::string accountName;  ///< empty: no preset account
    std::vector<std::string> additionalScopes;
};

/// The signed-in account as the sign-in service reports it.
struct SignInAccount {
    std::string displayName;
    std::string email;
    /// The identity token for the cloud sign-in. A secret: never logged,
    /// shown or written anywhere in clear.
    std::string idToken;
    /// The account's picture address; empty when it has none.
    std::string pictureUrl;
};

/// The account sign-in service: issues identity tokens for the player's
/// account. The run installs one implementation (the local profile form, or
/// the networked identity provider); FirebaseManager is its only user.
///
/// Every call is made on the main thread and returns at once. The returned
/// task completes later, on any thread (see services/CloudTask.h); the game
/// handles it through OnCompleted (main thread) or by polling.
///
/// Outcomes of SignIn and SignInSilently:
/// - Succeeded: the account, with a non-empty identity token.
/// - Cancelled: the player closed the form or the browser flow, or the call
///   was superseded by another sign-in or a sign-out.
/// - Failed: Unauthorised (the provider refused the account or the stored
///   grant), Transport / Timeout (provider unreachable), BadResponse (a token
///   that does not verify, a state mismatch), Unavailable (not set up, or for
///   SignInSilently: nothing stored to sign in with).
class SignInService {
public:
    virtual ~SignInService() = default;

    /// Takes the configuration for every later sign-in.
    virtual void Configure(const SignInConfiguration& configuration) = 0;
    /// Interactive sign-in: shows whatever the player needs to see (a form,
    /// the system browser).
    virtual CloudTaskPtr<SignInAccount> SignIn() = 0;
    /// Signs in without any user interface, with what an earlier sign-in
    /// left (a stored profile or refresh grant).
    virtual CloudTaskPtr<SignInAccount> SignInSilently() = 0;
    /// Forgets the signed-in account; the next silent sign-in fails until an
    /// interactive one succeeds. Any sign-in still running is cancelled.
    virtual void SignOut() = 0;

    /// The service of this run; null when none is installed.
    static std::shared_ptr<SignInService> Current();
    /// Installs a service (null: none) and returns the previous one.
    static std::shared_ptr<SignInService> Install(std::shared_ptr<SignInService> service);
};
