#pragma once
#include <atomic>
#include <map>
#include <string>

#include "services/net/HttpClient.h"
#include "services/net/OpenIdClient.h"

// The servers that tests/net/servers started for this test run (ctest's
// NetServers.Start), and a stand-in for the player's browser.
namespace nettest {

struct Servers {
    std::string issuer;  ///< the OpenID Connect provider
    std::string store;   ///< the bucket root on Apache (WebDAV, bearer ID tokens)
    std::string publicFolder;  ///< Apache's public folder (pictures)
    std::string faults;  ///< the store that fails on purpose
    std::string caFile;  ///< the run's certificate authority
    std::string login;
    std::string password;
    std::string spki;  ///< the servers' key fingerprint (base64 SHA-256), for Chromium
};

/// The running servers; fails the test with a message when they are not running.
const Servers& Get();
net::HttpClient Http();
net::OpenIdDef Def(const std::string& clientId = "tunnel-test");

/// The browser the sign-in opens: follows the provider's redirects with its
/// own cookies, submits the login form (or its cancel button) and, with
/// `deliver`, goes on to the loopback address the provider sends it to,
/// as a browser does. Returns that final address (empty on failure, with
/// `error`).
struct BrowserRun {
    std::string callbackUrl;
    std::map<std::string, std::string> query;  ///< its parameters
    std::string error;
};
BrowserRun Browse(const std::string& authorizationUrl, bool deliver, bool cancel = false,
                  const std::string& password = "");

/// A fresh ID token of `clientId` by a whole interactive sign-in (with its refresh token).
net::OpenIdTokens SignIn(const std::string& clientId = "tunnel-test");

/// Makes a fresh folder `name` under the bucket root (WebDAV MKCOL) and
/// returns its address; `idToken` is the bearer.
std::string MakeBucketFolder(const std::string& name, const std::string& idToken);

}  // namespace nettest
