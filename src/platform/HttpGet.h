#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlinde::platform {

// A parsed "http://host[:port][/path][?query]" address. The fragment is never
// sent and so is dropped.
struct HttpAddress {
    std::string host;       // name, IPv4 literal, or IPv6 literal without brackets
    std::uint16_t port = 80;
    std::string target;     // path and query as sent on the request line, at least "/"
    std::string hostHeader; // the Host header's value
};

// Accepts plain http addresses only (no https, no user info, no spaces or
// control characters anywhere, at most 2048 bytes) so that nothing from the
// address can spill into other header lines.
bool ParseHttpAddress(std::string_view address, HttpAddress& out);

struct HttpGetOptions {
    int connectTimeoutMs = 5000; // per address tried
    int exchangeTimeoutMs = 5000; // sending the request and reading the answer's status line
};

// Sends one GET for address with the given User-Agent header and reads the
// answer's status line, nothing more. True when the server answered with a
// status line; *status (when given) receives its code. Every failure (bad
// address or user agent, name lookup, refused connection, timeout, no HTTP
// answer) is false. Name lookup uses the system resolver and is bounded only
// by its own timeouts. Blocking; safe to call from any thread.
bool HttpGet(std::string_view address, std::string_view userAgent,
             const HttpGetOptions& options = {}, int* status = nullptr);

} // namespace vorlinde::platform
