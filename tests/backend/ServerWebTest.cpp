// The backend for a browser: CORS for the origins it is told to allow (preflights and answers,
// refusals included), and a built web page's files under /web/ with their MIME types, never a file
// outside the folder.
#include <filesystem>

#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

constexpr const char* kPage = "http://127.0.0.1:8080";

// Signs `body`, which need not be the text sent: the refusal below signs one text and posts
// another. Origin is the header a browser adds by itself, and the one the CORS answer depends on.
httplib::Headers Signed(const std::string& body, const std::string& origin) {
    return {{"x-app-id", kApp}, {"x-authorization", engine::Hmac::Sha256Hex(kSecret, body)}, {"Origin", origin}};
}

TEST(CorsPolicyTest, TakesOriginsAsABrowserWritesThem) {
    CorsPolicy cors;
    EXPECT_TRUE(cors.empty());
    // Add returns an empty string when it takes the origin and some other text when it does not,
    // so the checks compare against the empty string.
    EXPECT_EQ(cors.Add("http://127.0.0.1:8080"), "");
    EXPECT_EQ(cors.Add("https://play.example.org"), "");
    // Browsers send scheme and host in lower case, without a path or a slash at the end. Each of
    // these differs from that form or is a wildcard, so it could not match a real Origin header.
    for (const char* bad : {"127.0.0.1:8080", "http://", "http://host/", "http://host/path", "*", "http://*",
                            "HTTP://host", "http://Host"})
        EXPECT_NE(cors.Add(bad), "") << bad;
    EXPECT_TRUE(cors.Allows("http://127.0.0.1:8080"));
    EXPECT_FALSE(cors.Allows("http://127.0.0.1:8081"));
    // Without a port an http origin means port 80, which is not the one added.
    EXPECT_FALSE(cors.Allows("http://127.0.0.1"));
    EXPECT_FALSE(cors.Allows(""));
}

TEST_F(BackendTest, APageOfAnAllowedOriginGetsItsPreflightAndReadsEveryAnswer) {
    auto o = DefaultOptions();
    ASSERT_EQ(o.cors.Add(kPage), "");
    StartServer(o);
    httplib::Client c = Client();

    // the preflight a browser sends before a signed POST
    httplib::Request pre;
    pre.method = "OPTIONS";
    pre.path = "/new/v2/data/event";
    // A JSON content type and headers of its own make this POST one that a browser asks about
    // first.
    pre.headers = {{"Origin", kPage},
                   {"Access-Control-Request-Method", "POST"},
                   {"Access-Control-Request-Headers", "content-type,x-app-id,x-authorization"}};
    auto preflight = c.send(pre);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), kPage);
    std::string allowed = preflight->get_header_value("Access-Control-Allow-Headers");
    for (const char* h : {"Content-Type", "x-authorization", "x-app-id"})
        EXPECT_NE(allowed.find(h), std::string::npos) << h;
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_FALSE(preflight->get_header_value("Access-Control-Max-Age").empty());

    // the POST itself, and a refusal, both readable by the page
    const std::string body = KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump();
    auto stored = c.Post("/new/v2/data/event", Signed(body, kPage), body, "application/json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->get_header_value("Access-Control-Allow-Origin"), kPage);
    // Tells caches that the answer depends on the Origin header, so one made for this page is not
    // handed to another origin.
    EXPECT_EQ(stored->get_header_value("Vary"), "Origin");
    // The signature is made over the body with a space added and the body is sent without it,
    // hence the 401. A refusal needs the CORS header too, or the page would see a network error
    // and not the status.
    auto refused = c.Post("/new/v2/data/event", Signed(body + " ", kPage), body, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), kPage);
    auto missing = c.Get("/nothing-here", {{"Origin", kPage}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("Access-Control-Allow-Origin"), kPage);

    // another origin: its preflight is refused and no answer carries a CORS header for it
    pre.headers = {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}};
    auto other = c.send(pre);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    auto otherPost = c.Post("/new/v2/data/event", Signed(body, "http://evil.example"), body, "application/json");
    ASSERT_TRUE(otherPost);
    EXPECT_FALSE(otherPost->has_header("Access-Control-Allow-Origin"));
}

TEST_F(BackendTest, WithoutAllowedOriginsNoAnswerCarriesACorsHeader) {
    StartServer();
    httplib::Request pre;
    pre.method = "OPTIONS";
    pre.path = "/new/v2/data/event";
    pre.headers = {{"Origin", kPage}, {"Access-Control-Request-Method", "POST"}};
    auto preflight = Client().send(pre);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 403);
    EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
    const std::string body = KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump();
    auto post = Client().Post("/new/v2/data/event", Signed(body, kPage), body, "application/json");
    ASSERT_TRUE(post);
    // CORS decides whether a browser lets a page read the answer; it does not stop a correctly
    // signed post from being accepted.
    EXPECT_EQ(post->status, 200);
    EXPECT_FALSE(post->has_header("Access-Control-Allow-Origin"));
}

TEST(WebFilesTest, EachKindOfFileHasItsType) {
    struct Case {
        const char* file;
        const char* type;
    };
    // The capital extension shows that case does not matter, and README, with no extension, gets
    // the general binary type.
    for (const Case& c :
         {Case{"index.html", "text/html; charset=utf-8"}, Case{"ringboard.js", "text/javascript; charset=utf-8"},
          Case{"ringboard.wasm", "application/wasm"}, Case{"ringboard.data", "application/octet-stream"},
          Case{"levels.json", "application/json"}, Case{"manifest.webmanifest", "application/manifest+json"},
          Case{"icon-192.PNG", "image/png"}, Case{"README", "application/octet-stream"}})
        EXPECT_EQ(WebFiles::TypeOf(c.file), c.type) << c.file;
}

TEST_F(BackendTest, TheWebPageIsServedFromItsFolderAndNothingOutsideIt) {
    std::filesystem::path web = dir / "web";
    std::filesystem::create_directories(web / "icons");
    WriteFile(web / "index.html", "<!doctype html><title>ringboard</title>");
    WriteFile(web / "ringboard.js", "console.log(1)");
    // The length is given because the data begins with a zero byte; built from the pointer alone
    // the string would be empty.
    WriteFile(web / "ringboard.wasm", std::string("\0asm\1\0\0\0", 8));
    WriteFile(web / "ringboard.data", "levels");
    WriteFile(web / "manifest.webmanifest", "{\"name\":\"ringboard\"}");
    WriteFile(web / "icons" / "icon-192.png", "\x89PNG");
    WriteFile(dir / "secret.txt", "not for the web");
    // Two links that lie inside the folder and lead out of it. Their paths hold no `..`, so a
    // check of the path's text alone would let them through.
    std::filesystem::create_symlink(dir / "secret.txt", web / "link.txt");
    std::filesystem::create_directory_symlink(dir, web / "up");

    auto o = DefaultOptions();
    o.webDir = web.string();
    StartServer(o);
    EXPECT_EQ(server->WebUrl(), server->StatusUrl() + "web/");
    httplib::Client c = Client();

    struct Case {
        const char* path;
        const char* type;
    };
    for (const Case& k :
         {Case{"/web/", "text/html; charset=utf-8"}, Case{"/web/index.html", "text/html; charset=utf-8"},
          Case{"/web/ringboard.js", "text/javascript; charset=utf-8"},
          Case{"/web/ringboard.wasm", "application/wasm"}, Case{"/web/ringboard.data", "application/octet-stream"},
          Case{"/web/manifest.webmanifest", "application/manifest+json"},
          Case{"/web/icons/icon-192.png", "image/png"}}) {
        auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, 200) << k.path;
        EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
        EXPECT_FALSE(r->has_header("Content-Security-Policy")) << k.path; // the page runs its own scripts
    }
    EXPECT_EQ(c.Get("/web/ringboard.wasm")->body, std::string("\0asm\1\0\0\0", 8));
    auto bare = c.Get("/web");
    ASSERT_TRUE(bare);
    // Without the slash at the end a browser would resolve `ringboard.js` against the root and ask
    // for `/ringboard.js`, so the bare path is redirected.
    EXPECT_EQ(bare->status, 301);
    EXPECT_EQ(bare->get_header_value("Location"), "/web/");

    // Ways out of the folder: parent steps written plainly, with %2e for the dots, %2f for the
    // slash or %5c for a backslash, and the two links. The last three name a file that does not
    // exist, a folder, and a path with a zero byte.
    for (const char* outside : {"/web/../secret.txt", "/web/%2e%2e/secret.txt", "/web/..%2fsecret.txt",
                                "/web/link.txt", "/web/up/secret.txt", "/web/icons/..%5c..%5csecret.txt",
                                "/web/missing.js", "/web/icons", "/web/%00index.html"}) {
        auto r = c.Get(outside);
        ASSERT_TRUE(r) << outside;
        // Only a 200 is ruled out, so a refusal may have another status; the text of the file
        // outside must not show in the body either.
        EXPECT_NE(r->status, 200) << outside;
        EXPECT_EQ(r->body.find("not for the web"), std::string::npos) << outside;
    }

    // the status page keeps its own policy beside the page
    auto status = c.Get("/");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->get_header_value("Content-Security-Policy"), "default-src 'none'; style-src 'unsafe-inline'");

    std::string error;
    o = DefaultOptions();
    o.webDir = (dir / "no-such-folder").string();
    // A folder that does not exist is refused by Create and not left for Start, and the message
    // names the option.
    EXPECT_FALSE(Server::Create(o, error));
    EXPECT_NE(error.find("--web"), std::string::npos);
}

} // namespace
