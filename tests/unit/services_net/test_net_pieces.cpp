/*
 * Tests the small parts that the networked sign-in is built from: encoding and sealing, the
 * encrypted token file, the local listener that catches the browser's redirect, and the address
 * and form handling of HTTP. The token tests work on real files in a temporary folder. The
 * listener tests use real loopback sockets, with the waiting side on another thread and a bare
 * client in Get.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "services/net/HttpClient.h"
#include "services/net/LoopbackRedirect.h"
#include "services/net/NetCrypto.h"
#include "services/net/RefreshTokenStore.h"

namespace {

namespace fs = std::filesystem;
using namespace net;

TEST(NetCrypto, Base64UrlRoundTripsAndSealedDataOpensOnlyUnchanged) {
    // Lengths 0 to 3 cover each remainder that would need padding. The four-byte text is given its
    // length because it contains a zero byte. It encodes as "__4AAQ", which uses the URL
    // alphabet's underscore in place of a slash.
    for (std::string bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                              std::string("\xff\xfe\x00\x01", 4), crypto::RandomBytes(33)}) {
        const std::string text = crypto::Base64UrlEncode(bytes);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(crypto::Base64UrlDecode(text), bytes);
    }
    EXPECT_FALSE(crypto::Base64UrlDecode("ab*c"));
    // The PKCE example pair: verifier and its S256 challenge.
    EXPECT_EQ(crypto::Base64UrlEncode(crypto::Sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

    const std::string key = crypto::RandomBytes(32);
    // The third argument is bound to the sealed data: Open must be given exactly the same text.
    // Changing "client" to "other" fails just as a wrong key or one flipped bit does.
    const std::string sealed = crypto::Seal(key, "refresh-me", "issuer\nclient");
    EXPECT_EQ(sealed.find("refresh-me"), std::string::npos);
    EXPECT_EQ(crypto::Open(key, sealed, "issuer\nclient"), "refresh-me");
    std::string tampered = sealed;
    tampered[14] ^= 1;
    EXPECT_FALSE(crypto::Open(key, tampered, "issuer\nclient"));
    EXPECT_FALSE(crypto::Open(key, sealed, "issuer\nother"));
    EXPECT_FALSE(crypto::Open(crypto::RandomBytes(32), sealed, "issuer\nclient"));
}

// Gives each test an empty data folder, in which a store keeps its file signin-token. Tests read
// that file directly to see what is really on disk.
class TokenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tunnel-token-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    RefreshTokenStoreDef Def(const std::string& device = "machine-a") {
        // The keyring is switched off so that the choice of store does not depend on the desktop
        // the tests run on.
        return {.issuer = "https://id.example.org", .clientId = "tunnel", .dataFolder = folder.string(),
                .deviceId = device, .tryKeyring = false};
    }
    std::string FileText() {
        std::ifstream in(folder / "signin-token", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder;
};

TEST_F(TokenFileTest, KeepsTheTokenEncryptedOwnerOnlyAndBoundToTheMachine) {
    auto store = MakeRefreshTokenStore(Def());
    EXPECT_EQ(store->Kind(), "encrypted file");
    EXPECT_FALSE(store->Load());
    std::string error;
    ASSERT_TRUE(store->Save("rt-secret-value-1", error)) << error;
    EXPECT_EQ(store->Load(), "rt-secret-value-1");
    EXPECT_EQ(FileText().find("rt-secret-value-1"), std::string::npos) << "the token lies in the clear";
    struct stat st {};
    ASSERT_EQ(stat((folder / "signin-token").c_str(), &st), 0);
    // Masking with 0777 leaves the permission bits, without the file type that st_mode also holds.
    // The owner may read and write, and nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // A rotation replaces it; another machine or another provider cannot read it.
    ASSERT_TRUE(store->Save("rt-secret-value-2", error)) << error;
    // Fresh stores are made over the same file, so these reads depend on the disk and on the
    // definition given. A different device or issuer gets no token, although the file is intact.
    EXPECT_EQ(MakeEncryptedFileTokenStore(Def())->Load(), "rt-secret-value-2");
    EXPECT_FALSE(MakeEncryptedFileTokenStore(Def("machine-b"))->Load());
    auto other = Def();
    other.issuer = "https://other.example.org";
    EXPECT_FALSE(MakeEncryptedFileTokenStore(other)->Load());

    store->Erase();
    EXPECT_FALSE(store->Load());
    EXPECT_FALSE(fs::exists(folder / "signin-token"));
}

TEST_F(TokenFileTest, ADamagedOrLinkedFileReadsAsNoToken) {
    auto store = MakeEncryptedFileTokenStore(Def());
    std::string error;
    ASSERT_TRUE(store->Save("rt-1", error));
    std::string bytes = FileText();
    bytes[bytes.size() - 1] ^= 1;
    // The temporary stream is closed at the end of the statement, so the damaged bytes are on disk
    // before Load runs.
    std::ofstream(folder / "signin-token", std::ios::binary) << bytes;
    EXPECT_FALSE(store->Load());

    // Saving over the damaged file must work, or one bad file would block every later sign-in from
    // being kept.
    ASSERT_TRUE(store->Save("rt-2", error));
    // The good file is moved and linked to under its old name. Its content is still valid, so the
    // link itself is the reason for the refusal.
    fs::rename(folder / "signin-token", folder / "elsewhere");
    fs::create_symlink(folder / "elsewhere", folder / "signin-token");
    EXPECT_FALSE(store->Load());
}

// Connects to the listener and sends one request; returns the answer's status line.
std::string Get(int port, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A refused connection gets its own answer, so a test can tell a closed listener from one that
    // replies with an error.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return "no connection";
    }
    const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Without MSG_NOSIGNAL, writing to a connection the listener has already closed would raise
    // SIGPIPE and end the test program.
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    char buffer[512] = {};
    // One read is enough for the status line, and one byte of the buffer is kept back. On an error
    // or a close, n is not positive and the answer is empty.
    const ssize_t n = recv(fd, buffer, sizeof buffer - 1, 0);
    close(fd);
    std::string answer(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return answer.substr(0, answer.find("\r\n"));
}

TEST(LoopbackRedirect, TakesTheCallbackOnlyAfterOtherRequestsAndDecodesIt) {
    LoopbackRedirect listener;
    std::string error;
    ASSERT_TRUE(listener.Open(error)) << error;
    ASSERT_GT(listener.Port(), 0);
    EXPECT_EQ(listener.RedirectUri(), "http://127.0.0.1:" + std::to_string(listener.Port()) + "/callback");
    // Wait blocks until the callback arrives, so it runs on a second thread while this one plays
    // the browser.
    auto result = std::async(std::launch::async, [&] { return listener.Wait(10, nullptr); });
    const int port = listener.Port();
    // A browser may ask for other things first. Such a request gets a 404 and must not end the
    // wait.
    EXPECT_EQ(Get(port, "/favicon.ico"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Get(port, "/callback?code=a%2Fb%20c&state=s+1&state=second"), "HTTP/1.1 200 OK");
    // Joins the waiting thread before the last connection is tried, so that the listener has
    // finished by then.
    auto r = result.get();
    ASSERT_EQ(r.kind, LoopbackRedirect::Result::Kind::Received);
    EXPECT_EQ(r.query["code"], "a/b c");
    EXPECT_EQ(r.query["state"], "s 1");  // the first of a repeated parameter
    EXPECT_EQ(Get(port, "/callback?code=again"), "no connection") << "the listener stays open after its answer";
}

TEST(LoopbackRedirect, EndsOnTimeoutAndOnCancel) {
    LoopbackRedirect listener;
    std::string error;
    ASSERT_TRUE(listener.Open(error));
    EXPECT_EQ(listener.Wait(0.2, nullptr).kind, LoopbackRedirect::Result::Kind::TimedOut);
    std::atomic<bool> cancel{false};
    // The listener is used again after its timeout, so timing out does not spend it. The flag may
    // be raised before or after Wait starts, and either way the wait must end as cancelled long
    // before its 30 seconds.
    auto result = std::async(std::launch::async, [&] { return listener.Wait(30, &cancel); });
    cancel = true;
    EXPECT_EQ(result.get().kind, LoopbackRedirect::Result::Kind::Cancelled);
}

TEST(HttpClient, SendsNothingButHttps) {
    HttpClient http;
    // Includes plain http to this very machine, an empty text and an https address with one slash
    // missing: all must give BadAddress and not a connection error.
    for (const char* url : {"http://127.0.0.1:1/x", "file:///etc/passwd", "ftp://example.org/", "", "https:/x"}) {
        HttpRequest req;
        req.url = url;
        EXPECT_EQ(http.Send(req).error, HttpError::BadAddress) << url;
    }
}

TEST(HttpClient, FormsAreEncodedAndDecoded) {
    // A space becomes %20 and not a plus, and é is encoded as its two UTF-8 bytes, C3 and A9. The
    // tilde stays as it is.
    EXPECT_EQ(FormEncode({{"a b", "c&d=e"}, {"x", "é/~"}}), "a%20b=c%26d%3De&x=%C3%A9%2F~");
    // Decoding takes both %20 and a plus as a space. Broken escapes, %zz and the cut-off %4, are
    // kept as text and not dropped. With false as the second argument a plus stays a plus.
    EXPECT_EQ(UrlDecode("a%20b+c%zz%4"), "a b c%zz%4");
    EXPECT_EQ(UrlDecode("a+b", false), "a+b");
}

}  // namespace
