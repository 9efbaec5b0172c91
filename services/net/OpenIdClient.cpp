/*
 * Signs a user in against an OpenID Connect provider and turns its answers into verified ID token
 * claims. Discover fills the endpoints and key set that the other steps read, so it has to succeed
 * before Begin, Finish or Verify is of use. SignInInteractive runs discovery, listener, Begin,
 * browser and Finish in that order, while Refresh skips the browser and discovers only if that has
 * not succeeded before. Both paths end in TokenRequest, the one place that sets the status to Ok.
 * Outcomes start as Failed with BadResponse, so an early return sets only what differs.
 */
#include "services/net/OpenIdClient.h"

#include <chrono>

#include "engine/JsonReader.h"
#include "services/net/LoopbackRedirect.h"
#include "services/net/NetCrypto.h"

namespace net {

namespace {

// Caps the metadata and the key set alike, since both are fetched through GetJson; token answers
// have their own smaller cap in TokenRequest.
constexpr std::size_t kMaxMetadataBytes = 256 * 1024;

// A missing member and one that is not a string both read as empty, so callers need a single test:
// a numeric "id_token", for example, counts as no token.
std::string Member(const nlohmann::json& o, const char* name) {
    auto it = o.find(name);
    return (it != o.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Searching backwards from position 0 can match only at the very start, so an https address
// further inside the string does not count. The comparison is case-sensitive.
bool StartsWithHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }

// Compares two secrets without a timing difference on where they differ.
bool SameSecret(const std::string& a, const std::string& b) {
    // The loop below indexes both strings by the length of the first, so unequal lengths must
    // leave here. This reveals only the length, which is fixed for a state made by Begin.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Meant for responses that are not Ok. With no transfer error the HTTP status decides: 400 gives
// Refused, 503 gives BadResponse. A cancelled transfer falls to the default and becomes Transport,
// so callers detect cancellation separately.
OpenIdOutcome::Problem ProblemOf(const HttpResponse& res) {
    switch (res.error) {
        case HttpError::None: return res.status >= 400 && res.status < 500 ? OpenIdOutcome::Problem::Refused
                                                                           : OpenIdOutcome::Problem::BadResponse;
        case HttpError::Timeout: return OpenIdOutcome::Problem::Timeout;
        case HttpError::BadAddress: return OpenIdOutcome::Problem::Unavailable;
        case HttpError::TooLarge: return OpenIdOutcome::Problem::BadResponse;
        default: return OpenIdOutcome::Problem::Transport;
    }
}

// Returns a JSON object or nullopt with the reason in `error`. When `problem` is given it is
// written on success too, as BadResponse, and Discover relies on that for the content checks it
// makes afterwards.
std::optional<nlohmann::json> GetJson(const HttpClient& http, const std::string& url, const std::atomic<bool>* cancel,
                                      std::string& error, OpenIdOutcome::Problem* problem = nullptr) {
    HttpRequest req;
    req.url = url;
    req.maxResponseBytes = kMaxMetadataBytes;
    req.cancel = cancel;
    req.headers.push_back({"Accept", "application/json"});
    const HttpResponse res = http.Send(req);
    if (!res.Ok()) {
        error = res.Describe();
        if (problem) *problem = ProblemOf(res);
        return std::nullopt;
    }
    // From here on the transfer has worked, so whatever still fails is the fault of the content.
    if (problem) *problem = OpenIdOutcome::Problem::BadResponse;
    std::string parseError;
    auto json = engine::JsonReader::Parse(res.body, parseError, 16);
    if (!json || !json->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return json;
}

}  // namespace

// Inside the initializers `http` in parentheses is the parameter, not the member of the same name.
// No request is made until discovery.
OpenIdClient::OpenIdClient(OpenIdDef def, HttpClient http) : def_(std::move(def)), http(std::move(http)) {}

bool OpenIdClient::Discover(std::string& error, const std::atomic<bool>* cancel, OpenIdOutcome::Problem* problem) {
    // Gives the pointer a target when the caller passes none, so the later writes need no null
    // test.
    OpenIdOutcome::Problem ignored;
    if (!problem) problem = &ignored;
    *problem = OpenIdOutcome::Problem::BadResponse;
    if (!StartsWithHttps(def_.issuer) || def_.clientId.empty()) {
        error = "the issuer is not an https address, or no client id is set";
        *problem = OpenIdOutcome::Problem::Unavailable;
        return false;
    }
    std::string base = def_.issuer;
    // Avoids a double slash in the metadata address. Only this copy is trimmed: the issuer
    // comparison below uses the configured text, where a trailing slash counts.
    if (!base.empty() && base.back() == '/') base.pop_back();
    std::string why;
    auto meta = GetJson(http, base + "/.well-known/openid-configuration", cancel, why, problem);
    if (!meta) {
        error = "provider metadata: " + why;
        return false;
    }
    // An exact match is needed because the same configured issuer is later required of the ID
    // token.
    if (Member(*meta, "issuer") != def_.issuer) {
        error = "provider metadata names another issuer";
        return false;
    }
    authorizationEndpoint = Member(*meta, "authorization_endpoint");
    tokenEndpoint = Member(*meta, "token_endpoint");
    const std::string jwksUri = Member(*meta, "jwks_uri");
    if (!StartsWithHttps(authorizationEndpoint) || !StartsWithHttps(tokenEndpoint) || !StartsWithHttps(jwksUri)) {
        error = "provider metadata lacks an https authorization, token or key address";
        return false;
    }
    // A provider that leaves this list out is accepted. If the list is present it must be an array
    // holding "S256": ["plain"] is refused, and so is a bare string.
    if (auto methods = meta->find("code_challenge_methods_supported"); methods != meta->end()) {
        bool s256 = false;
        if (methods->is_array())
            for (const auto& m : *methods) s256 = s256 || (m.is_string() && m.get<std::string>() == "S256");
        if (!s256) {
            error = "provider does not offer PKCE with S256";
            return false;
        }
    }
    auto keys = GetJson(http, jwksUri, cancel, why, problem);
    if (!keys) {
        error = "provider keys: " + why;
        return false;
    }
    // Keys and flag are set last, so a first discovery that fails halfway leaves `discovered`
    // false and Refresh tries again.
    jwks = *keys;
    discovered = true;
    return true;
}

// Makes fresh secrets on each call and stores nothing in the client. The caller must keep the
// result and hand the same one to Finish, which needs its state, nonce, verifier and redirect
// address.
OpenIdClient::Authorization OpenIdClient::Begin(const std::string& redirectUri) const {
    Authorization auth;
    auth.redirectUri = redirectUri;
    // 24 random bytes encode to 32 characters without padding, which keeps the value plain in a
    // query string.
    auth.state = crypto::Base64UrlEncode(crypto::RandomBytes(24));
    auth.nonce = crypto::Base64UrlEncode(crypto::RandomBytes(24));
    // 43 characters is the shortest verifier PKCE allows.
    auth.codeVerifier = crypto::Base64UrlEncode(crypto::RandomBytes(32));  // 43 characters
    // The hash is taken over the encoded text, not the 32 raw bytes, because the provider hashes
    // the verifier as it receives it. The browser sees only this hash; the verifier itself goes
    // out in Finish.
    const std::string challenge = crypto::Base64UrlEncode(crypto::Sha256(auth.codeVerifier));
    // An endpoint that already carries a query is extended with "&", since a second "?" would
    // spoil its parameters.
    auth.url = authorizationEndpoint + (authorizationEndpoint.find('?') == std::string::npos ? "?" : "&") +
               FormEncode({{"response_type", "code"},
                           {"client_id", def_.clientId},
                           {"redirect_uri", redirectUri},
                           {"scope", def_.scopes},
                           {"state", auth.state},
                           {"nonce", auth.nonce},
                           {"code_challenge", challenge},
                           {"code_challenge_method", "S256"}});
    return auth;
}

OpenIdOutcome OpenIdClient::Finish(const Authorization& auth, const std::map<std::string, std::string>& answer,
                                   const std::atomic<bool>* cancel) const {
    OpenIdOutcome out;
    auto get = [&](const char* name) {
        auto it = answer.find(name);
        return it == answer.end() ? std::string() : it->second;
    };
    // The state ties the answer to this request: an answer for another
    // request (a forged or replayed link) is refused before anything else.
    if (!SameSecret(get("state"), auth.state)) {
        out.error = "sign-in answer with the wrong state";
        return out;
    }
    // The "iss" parameter is optional, so its absence passes. It is checked before "error" so that
    // another issuer's refusal is not reported as this provider's.
    if (answer.count("iss") && get("iss") != def_.issuer) {
        out.error = "sign-in answer from another issuer";
        return out;
    }
    if (const std::string error = get("error"); !error.empty()) {
        // "access_denied" usually means the user declined, so it ends as Cancelled rather than
        // Failed.
        out.status = error == "access_denied" ? OpenIdOutcome::Status::Cancelled : OpenIdOutcome::Status::Failed;
        out.problem = OpenIdOutcome::Problem::Refused;
        // The text comes from the query string, so its length in the log is bounded.
        out.error = "provider answered '" + error.substr(0, 64) + "'";
        return out;
    }
    const std::string code = get("code");
    if (code.empty()) {
        out.error = "sign-in answer without a code";
        return out;
    }
    // The redirect address is not used for a redirect here: the provider compares it with the one
    // in the authorization request, so it must be identical.
    return TokenRequest(FormEncode({{"grant_type", "authorization_code"},
                                    {"code", code},
                                    {"redirect_uri", auth.redirectUri},
                                    {"client_id", def_.clientId},
                                    {"code_verifier", auth.codeVerifier}}),
                        auth.nonce, cancel);
}

OpenIdOutcome OpenIdClient::SignInInteractive(const std::function<void(const std::string&)>& openBrowser,
                                              const std::atomic<bool>* cancel) {
    OpenIdOutcome out;
    if (!Discover(out.error, cancel, &out.problem)) {
        // Discovery reports a cancelled transfer as an ordinary failure; the flag tells the two
        // apart.
        if (cancel && cancel->load()) out.status = OpenIdOutcome::Status::Cancelled;
        return out;
    }
    // The listener opens before Begin because the redirect address comes from it, and before the
    // browser so that a quick answer finds it waiting.
    LoopbackRedirect listener;
    if (!listener.Open(out.error)) {
        out.problem = OpenIdOutcome::Problem::Unavailable;
        return out;
    }
    const Authorization auth = Begin(listener.RedirectUri());
    openBrowser(auth.url);
    LoopbackRedirect::Result answer = listener.Wait(def_.browserTimeoutSeconds, cancel);
    switch (answer.kind) {
        case LoopbackRedirect::Result::Kind::Received: break;
        case LoopbackRedirect::Result::Kind::Cancelled:
            out.status = OpenIdOutcome::Status::Cancelled;
            out.error = "sign-in cancelled";
            return out;
        case LoopbackRedirect::Result::Kind::TimedOut:
            // Running out of time counts as Cancelled, like giving up on the page; only the error
            // text tells them apart.
            out.status = OpenIdOutcome::Status::Cancelled;
            out.error = "no answer from the browser in time";
            return out;
        case LoopbackRedirect::Result::Kind::Failed: out.error = answer.error; return out;
    }
    return Finish(auth, answer.query, cancel);
}

// Returns before TokenRequest leave `tokenSent` false, which tells the caller that the refresh
// token was not used up.
OpenIdOutcome OpenIdClient::Refresh(const std::string& refreshToken, const std::atomic<bool>* cancel) {
    OpenIdOutcome out;
    if (refreshToken.empty()) {
        out.error = "no refresh token";
        out.problem = OpenIdOutcome::Problem::Unavailable;
        return out;
    }
    if (!discovered && !Discover(out.error, cancel, &out.problem)) {
        if (cancel && cancel->load()) out.status = OpenIdOutcome::Status::Cancelled;
        return out;
    }
    // No authorization request precedes a refresh, so there is no nonce to compare and an empty
    // one is passed.
    return TokenRequest(FormEncode({{"grant_type", "refresh_token"},
                                    {"refresh_token", refreshToken},
                                    {"client_id", def_.clientId}}),
                        {}, cancel);
}

// Works offline on the keys already held, with the caller's time instead of `clock`.
std::optional<IdTokenClaims> OpenIdClient::Verify(const std::string& idToken, std::int64_t now,
                                                 std::string& error) const {
    IdTokenCheck check;
    check.issuer = def_.issuer;
    check.clientId = def_.clientId;
    check.now = now;
    return VerifyIdToken(idToken, jwks, check, error);
}

OpenIdOutcome OpenIdClient::TokenRequest(const std::string& form, const std::string& nonce,
                                         const std::atomic<bool>* cancel) const {
    OpenIdOutcome out;
    HttpRequest req;
    req.method = "POST";
    req.url = tokenEndpoint;
    req.contentType = "application/x-www-form-urlencoded";
    req.body = form;
    req.cancel = cancel;
    req.maxResponseBytes = 64 * 1024;
    req.headers.push_back({"Accept", "application/json"});
    const HttpResponse res = http.Send(req);
    // Copied before the first return, so cancelled and failed outcomes also say whether the
    // request went out.
    out.tokenSent = res.sent;
    if (res.error == HttpError::Cancelled) {
        out.status = OpenIdOutcome::Status::Cancelled;
        out.error = "sign-in cancelled";
        return out;
    }
    std::string parseError;
    // Parsed before the status is looked at, because a refusal such as a 400 usually carries its
    // reason as JSON, for example "invalid_grant".
    auto json = res.error == HttpError::None ? engine::JsonReader::Parse(res.body, parseError, 8) : std::nullopt;
    if (!res.Ok()) {
        // The provider's error code is safe to log; its body is not quoted.
        const std::string code = json && json->is_object() ? Member(*json, "error") : std::string();
        out.error = "token request: " + res.Describe() + (code.empty() ? "" : " (" + code.substr(0, 64) + ")");
        out.problem = ProblemOf(res);
        return out;
    }
    if (!json || !json->is_object()) {
        out.error = "token request: the answer is not a JSON object";
        return out;
    }
    // The refresh token may be empty without failing the request; the ID token may not.
    out.tokens.idToken = Member(*json, "id_token");
    out.tokens.refreshToken = Member(*json, "refresh_token");
    if (out.tokens.idToken.empty()) {
        out.error = "token request: no ID token in the answer";
        return out;
    }
    IdTokenCheck check;
    check.issuer = def_.issuer;
    check.clientId = def_.clientId;
    check.nonce = nonce;
    check.now = clock ? clock()
                      : std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::string error;
    auto claims = VerifyIdToken(out.tokens.idToken, jwks, check, error);
    if (!claims) {
        out.error = error;
        // Drops the refresh token along with the ID token, so nothing from an answer that failed
        // verification reaches the caller.
        out.tokens = {};
        return out;
    }
    out.tokens.claims = *claims;
    out.status = OpenIdOutcome::Status::Ok;
    return out;
}

}  // namespace net
