/*
 * Tests a small HTTP client in two stages. ParseHttpAddress is checked on its own with tables of
 * accepted and refused addresses. HttpGet then talks to a server on the loopback interface: the
 * request runs on a second thread while the test thread receives it and sends a scripted answer.
 * Timeouts, closed ports and input that must be refused before connecting are covered at the end.
 */
#include "platform/HttpGet.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace vorlinde {
namespace {

TEST(HttpAddress, Accepted)
{
    struct Case {
        const char* address;
        const char* host;
        int port;
        const char* target;
        const char* hostHeader;
    };
    // The scheme ignores case but the host keeps its own. A missing path becomes "/", also before
    // a query, and a fragment is dropped. Port 80 is left out of the host header even when
    // written, and an IPv6 host loses its brackets except in that header.
    const Case cases[] = {
        {"http://example.com", "example.com", 80, "/", "example.com"},
        {"http://example.com/", "example.com", 80, "/", "example.com"},
        {"HTTP://Example.com/Counter", "Example.com", 80, "/Counter", "Example.com"},
        {"http://127.0.0.1:8080/hit?page=home&x=1", "127.0.0.1", 8080, "/hit?page=home&x=1", "127.0.0.1:8080"},
        {"http://example.com?q=1", "example.com", 80, "/?q=1", "example.com"},
        {"http://example.com/a#fragment", "example.com", 80, "/a", "example.com"},
        {"http://example.com:80/a", "example.com", 80, "/a", "example.com"},
        {"http://example.com:/a", "example.com", 80, "/a", "example.com"},
        {"http://[::1]:81/a", "::1", 81, "/a", "[::1]:81"},
        {"http://[::1]/", "::1", 80, "/", "[::1]"},
        {"http://my_host.local:65535/%20x", "my_host.local", 65535, "/%20x", "my_host.local:65535"},
    };
    for (const Case& c : cases) {
        platform::HttpAddress parsed;
        ASSERT_TRUE(platform::ParseHttpAddress(c.address, parsed)) << c.address;
        EXPECT_EQ(parsed.host, c.host) << c.address;
        EXPECT_EQ(parsed.port, c.port) << c.address;
        EXPECT_EQ(parsed.target, c.target) << c.address;
        EXPECT_EQ(parsed.hostHeader, c.hostHeader) << c.address;
    }
}

TEST(HttpAddress, Refused)
{
    // Strings rather than char pointers, so that the case with an embedded zero byte keeps its
    // full 22 characters. Line breaks matter most: they would end the request line and begin a
    // header of the address's choosing. Ports 0 and 65536 lie just outside the range.
    const std::string cases[] = {
        "",
        "example.com/page",
        "https://example.com/",
        "ftp://example.com/",
        "http://",
        "http:///path",
        "http://:80/",
        "http://user:pw@example.com/",
        "http://example.com:0/",
        "http://example.com:65536/",
        "http://example.com:123456/",
        "http://example.com:8x/",
        "http://exa mple.com/",
        "http://example.com/a b",
        "http://example.com/a\r\nX-Injected: 1",
        "http://example.com/\x7f",
        "http://example.com/\xc3\xa9",
        "http://ex\"ample.com/",
        "http://[::1/",
        "http://[]/",
        "http://[::1]x/",
        "http://[fe80::1%25eth0]/",
        std::string("http://example.com/a\0b", 22),
        "http://example.com/" + std::string(2100, 'a'),
    };
    for (const std::string& address : cases) {
        platform::HttpAddress parsed;
        EXPECT_FALSE(platform::ParseHttpAddress(address, parsed)) << address;
    }
}

TEST(HttpGet, SendsOneGetWithTheUserAgentAndReadsTheStatus)
{
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Ok());
    // HttpGet blocks until it is answered, so it needs its own thread. The future is declared
    // after the server and its destructor waits for the call, so the captured references stay
    // valid even if an assertion returns early.
    auto answer = std::async(std::launch::async, [&] {
        int status = 0;
        bool ok = platform::HttpGet(server.Url("/count/hit.gif?id=7"), "Some Agent/1.0", {}, &status);
        return std::pair(ok, status);
    });
    auto request = server.ServeOne(5000, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->substr(0, request->find("\r\n")), "GET /count/hit.gif?id=7 HTTP/1.1");
    EXPECT_NE(request->find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
    EXPECT_NE(request->find("\r\nUser-Agent: Some Agent/1.0\r\n"), std::string::npos);
    // The blank line's four characters are the last ones, so the request has no body.
    EXPECT_EQ(request->size() - request->find("\r\n\r\n"), 4u) << "nothing after the head";
    auto [ok, status] = answer.get();
    // Success means that a status was read, not that the page exists: 404 still answers true.
    EXPECT_TRUE(ok);
    EXPECT_EQ(status, 404);
}

TEST(HttpGet, AnswersThatAreNoHttpStatusFail)
{
    // In order: no answer at all, no status line, a letter in the code, no space after the code,
    // an unexpected version, and a status line that never ends.
    for (const char* response : {"", "garbage\r\n\r\n", "HTTP/1.1 2x0 OK\r\n\r\n", "HTTP/1.1 200OK\r\n",
                                 "HTTP/2 200\r\n\r\n", "HTTP/1.1 200 OK"}) {
        test::LoopbackHttpServer server;
        ASSERT_TRUE(server.Ok());
        auto answer = std::async(std::launch::async, [&] { return platform::HttpGet(server.Url("/"), "A"); });
        ASSERT_TRUE(server.ServeOne(5000, response));
        EXPECT_FALSE(answer.get()) << "response \"" << response << "\"";
    }
}

TEST(HttpGet, SilentServerTimesOut)
{
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Ok());
    platform::HttpGetOptions options;
    // Nothing calls ServeOne here, so the request stays unanswered until this limit ends it.
    options.exchangeTimeoutMs = 150;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::HttpGet(server.Url("/"), "A", options));
    auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that it really waited and did not fail at once; 10 ms are allowed for
    // timer inaccuracy.
    EXPECT_GE(took, std::chrono::milliseconds(140));
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(HttpGet, RefusedConnectionAndBadInputFail)
{
    std::string closedPort;
    {
        // Used only to obtain a port that was free a moment ago; leaving the block closes it, so
        // the address now leads nowhere.
        test::LoopbackHttpServer server;
        ASSERT_TRUE(server.Ok());
        closedPort = server.Url("/");
    }
    EXPECT_FALSE(platform::HttpGet(closedPort, "A"));
    EXPECT_FALSE(platform::HttpGet("https://127.0.0.1/", "A"));

    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.Ok());
    // A line break in the agent text would add a header of its own.
    EXPECT_FALSE(platform::HttpGet(server.Url("/"), "Agent\r\nX-Injected: 1"));
    EXPECT_FALSE(server.ClientWaiting(0)) << "a refused user agent must not connect";
}

} // namespace
} // namespace vorlinde
