/*
 * Reads the test servers' addresses and login from a file once per process, then plays the
 * player's browser against them. SignIn hands Browse to a second thread while the OpenID client
 * runs the sign-in on the calling one. Browse walks from page to page with a single Easy, whose
 * cookies tie the steps into one session, until the provider sends it to the loopback address. The
 * curl handles and the HTTP clients made here all take the certificate authority from Get().
 */
#include "tests/net/NetServers.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>

namespace nettest {

namespace {

// Splits at the first '=' only, so a Base64 value keeps its trailing '='. A file that does not
// open leaves every field empty, which Get() notices by the issuer.
Servers Load() {
    Servers s;
    std::ifstream in(TUNNEL_NET_SERVERS_ENV);
    std::string line;
    std::map<std::string, std::string> env;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    s.issuer = env["NET_TEST_ISSUER"];
    s.store = env["NET_TEST_STORE"];
    s.publicFolder = env["NET_TEST_PUBLIC"];
    s.faults = env["NET_TEST_FAULTS"];
    s.caFile = env["NET_TEST_CA"];
    s.login = env["NET_TEST_LOGIN"];
    s.password = env["NET_TEST_PASSWORD"];
    s.spki = env["NET_TEST_SPKI"];
    return s;
}

// libcurl calls this for each piece of a body; returning less than it was given would abort the
// transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Easy {
    Easy() : c(curl_easy_init()) {
        curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies kept in memory for this browser
        curl_easy_setopt(c, CURLOPT_CAINFO, Get().caFile.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
        // Browse runs on a second thread in SignIn, where libcurl's signal-based timeouts are not
        // thread-safe.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    }
    ~Easy() { curl_easy_cleanup(c); }
    // One request; returns the status, fills the body and the redirect target.
    long Go(const std::string& url, const std::string* form, std::string& body, std::string& location) {
        body.clear();
        location.clear();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        if (form) {
            // libcurl keeps this pointer without copying the text, so the form must live until the
            // request is done.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, form->c_str());
        } else {
            // Options stick to the handle: without this, a GET after the login form would be a
            // POST again.
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        }
        if (curl_easy_perform(c) != CURLE_OK) return 0;
        long status = 0;
        char* redirect = nullptr;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // Redirects are not followed by libcurl here; it reports the absolute target, in memory
        // the handle owns.
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &redirect);
        if (redirect) location = redirect;
        return status;
    }
    CURL* c;
};

// Splits before decoding, so an encoded '&' stays in its value: "cb?code=a%26b&state=x" gives code
// "a&b" and state "x". A repeated name keeps its last value.
std::map<std::string, std::string> QueryOf(const std::string& url) {
    std::map<std::string, std::string> out;
    const auto q = url.find('?');
    if (q == std::string::npos) return out;
    std::string rest = url.substr(q + 1);
    std::size_t start = 0;
    while (start < rest.size()) {
        auto end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        const std::string pair = rest.substr(start, end - start);
        const auto eq = pair.find('=');
        out[net::UrlDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : net::UrlDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

}  // namespace

const Servers& Get() {
    static const Servers servers = Load();
    if (servers.issuer.empty())
        ADD_FAILURE() << "the test servers are not running: run these tests through ctest, which starts them "
                         "(NetServers.Start, tests/net/servers)";
    return servers;
}

net::HttpClient Http() { return net::HttpClient({.caFile = Get().caFile}); }

net::OpenIdDef Def(const std::string& clientId) {
    net::OpenIdDef def;
    def.issuer = Get().issuer;
    def.clientId = clientId;
    def.browserTimeoutSeconds = 20;
    return def;
}

BrowserRun Browse(const std::string& authorizationUrl, bool deliver, bool cancel, const std::string& password) {
    BrowserRun run;
    Easy browser;
    std::string url = authorizationUrl, body, location;
    const std::string* post = nullptr;
    std::string formText;
    // The loopback check comes before the request, so at most nine provider requests can precede a
    // successful end.
    for (int step = 0; step < 10; ++step) {
        if (url.rfind("http://127.0.0.1:", 0) == 0) {  // back at the game's loopback listener
            run.callbackUrl = url;
            run.query = QueryOf(url);
            if (deliver) browser.Go(url, nullptr, body, location);
            return run;
        }
        const long status = browser.Go(url, post, body, location);
        // The form goes out once; the redirect that answers it is fetched with GET.
        post = nullptr;
        if (status >= 300 && status < 400 && !location.empty()) {
            url = location;
            continue;
        }
        if (status != 200) {
            run.error = "provider answered " + std::to_string(status) + " at " + url;
            return run;
        }
        // The login page: submit it as the player would.
        const std::string form = cancel ? R"(<form id="abort" method="post" action=")"
                                        : R"(<form id="login" method="post" action=")";
        const auto at = body.find(form);
        // A missing form leaves `end` at npos too, so one check covers both cases.
        const auto end = at == std::string::npos ? at : body.find('"', at + form.size());
        if (end == std::string::npos) {
            run.error = "no login form at " + url;
            return run;
        }
        url = Get().issuer + body.substr(at + form.size(), end - at - form.size());
        formText = cancel ? std::string()
                          : net::FormEncode({{"login", Get().login},
                                             {"password", password.empty() ? Get().password : password}});
        post = &formText;
    }
    run.error = "too many steps";
    return run;
}

net::OpenIdTokens SignIn(const std::string& clientId) {
    net::OpenIdClient client(Def(clientId), Http());
    std::future<BrowserRun> browser;
    auto outcome = client.SignInInteractive([&](const std::string& url) {
        // The future lives outside the lambda because its destructor waits for the browser, which
        // would hold up the sign-in. The address is copied for the thread.
        browser = std::async(std::launch::async, [url] { return Browse(url, true); });
    });
    if (browser.valid()) {
        auto run = browser.get();
        EXPECT_TRUE(run.error.empty()) << run.error;
    }
    EXPECT_EQ(outcome.status, net::OpenIdOutcome::Status::Ok) << outcome.error;
    return outcome.tokens;
}

std::string MakeBucketFolder(const std::string& name, const std::string& idToken) {
    std::string url = Get().store;
    // Parent first, since MKCOL does not create missing parents: "sync" in process 42 makes
    // sync-42, then sync-42/users, whose address is returned.
    for (const std::string& part : {name + "-" + std::to_string(getpid()), std::string("users")}) {
        url += "/" + net::UrlEncode(part);
        net::HttpRequest req;
        req.method = "MKCOL";
        req.url = url + "/";
        req.bearer = idToken;
        const auto res = Http().Send(req);
        // 405 means the folder already exists, as on a second call with the same name in this
        // process.
        EXPECT_TRUE(res.status == 201 || res.status == 405) << "MKCOL " << url << ": " << res.Describe();
    }
    return url;
}

}  // namespace nettest
