/*
 * Sends one plain HTTP GET and reports the status code of the answer. HttpGet parses the address,
 * connects to the first resolved address that accepts, sends the request and reads just enough to
 * get the status line; headers and body are ignored and redirects are not followed. Sockets are
 * non-blocking, so each wait goes through poll: connecting has its own timeout, while sending and
 * receiving share one deadline.
 */
#include "platform/HttpGet.h"

#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlinde::platform {

namespace {

constexpr std::size_t kMaxAddressLength = 2048;
constexpr std::size_t kMaxStatusLine = 1024;

bool IsVisibleAscii(char c)
{
    return c > 0x20 && c < 0x7f;
}

bool IsHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv6LiteralChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Folds only text to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Owns a descriptor and closes it on every way out; -1 means none. Copying is barred because two
// owners would close it twice.
class Socket {
public:
    explicit Socket(int fd) : fd(fd) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd;
};

using SteadyTime = std::chrono::steady_clock::time_point;

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int RemainingMs(SteadyTime deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, SteadyTime deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, RemainingMs(deadline));
        // Errors and hang-ups also count as ready; the caller's next socket call then reports
        // them.
        if (ready > 0)
            return true;
        // After a signal the loop polls again with the time that is left, so interruptions do not
        // extend the deadline.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool ConnectWithTimeout(int fd, const sockaddr* address, socklen_t length, int timeoutMs)
{
    if (::connect(fd, address, length) == 0)
        return true;
    // An interrupted connect carries on in the background, just like one in progress, so both are
    // waited for.
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    SteadyTime deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!WaitFor(fd, POLLOUT, deadline))
        return false;
    // Becoming writable only shows that the attempt has ended; SO_ERROR tells whether it
    // succeeded.
    int error = 0;
    socklen_t errorLength = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
}

int OpenConnection(const HttpAddress& address, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(address.port);
    if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    // Tries the addresses in the resolver's order and stops at the first connection. Each gets the
    // full timeout, so three silent ones can take three times timeoutMs.
    for (addrinfo* entry = found; entry && connected < 0; entry = entry->ai_next) {
        int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0)
            continue;
        if (ConnectWithTimeout(fd, entry->ai_addr, entry->ai_addrlen, timeoutMs))
            connected = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

bool SendAll(int fd, std::string_view data, SteadyTime deadline)
{
    while (!data.empty()) {
        // May take only part of the data, so the rest is sent on the next round. MSG_NOSIGNAL
        // turns a closed connection into an error instead of a SIGPIPE, which by default ends the
        // process.
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Reads until the first line ends; false on timeout, close or an overlong line.
bool ReadStatusLine(int fd, std::string& line, SteadyTime deadline)
{
    char buffer[256];
    // The limit is checked before each read, so up to 1023 + 256 = 1279 bytes can gather, and a
    // line that ends within the last chunk is still accepted.
    while (line.size() < kMaxStatusLine) {
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            line.append(buffer, static_cast<std::size_t>(got));
            std::size_t end = line.find('\n');
            if (end != std::string::npos) {
                // Cuts off whatever arrived after the line, such as the first headers.
                line.resize(end);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))
            continue;
        return false;
    }
    return false;
}

// "HTTP/1.x NNN ..." -> NNN.
bool ParseStatus(std::string_view line, int& status)
{
    // In "HTTP/1.1 200 OK" the minor version is at index 7 and may be any character, the space at
    // 8 and the digits at 9 to 11.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ')
        return false;
    status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        status = status * 10 + (line[i] - '0');
    }
    // Refuses a fourth digit, as in "HTTP/1.1 2000".
    return line.size() == 12 || line[12] == ' ';
}

} // namespace

// Splits an address into host, port, Host header and request target, writing out only on success.
// After the scheme, "host:8080?x=1" gives host "host", port 8080, header "host:8080" and target
// "/?x=1".
bool ParseHttpAddress(std::string_view address, HttpAddress& out)
{
    constexpr std::string_view scheme = "http://";
    if (address.size() > kMaxAddressLength || !StartsWithNoCase(address, scheme))
        return false;
    // Refusing spaces and control characters keeps the address from breaking up the request line
    // or the Host header built from it.
    for (char c : address)
        if (!IsVisibleAscii(c))
            return false;
    std::string_view rest = address.substr(scheme.size());
    std::size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos)
        rest = rest.substr(0, fragment);
    // A query may follow the host directly, without a slash.
    std::size_t authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos)
        return false;

    HttpAddress parsed;
    std::string_view host;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        // The closing bracket is at index 1 in "[]", so a value below 2 means an empty host.
        if (close == std::string_view::npos || close < 2)
            return false;
        // The resolver needs the literal without brackets, while the Host header below keeps them.
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsIpv6LiteralChar(c))
                return false;
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return false;
            portText = after.substr(1);
        }
    } else {
        std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos)
            portText = authority.substr(colon + 1);
        if (host.empty())
            return false;
        for (char c : host)
            if (!IsHostNameChar(c))
                return false;
    }
    // A bare colon, as in "host:", counts as no port and leaves the default in place.
    if (!portText.empty()) {
        // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
        if (portText.size() > 5)
            return false;
        unsigned port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9')
                return false;
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port == 0 || port > 65535)
            return false;
        parsed.port = static_cast<std::uint16_t>(port);
    }
    parsed.host = std::string(host);
    // Removes the port text and its colon, then adds the port back from its number. "host:0080"
    // thus becomes "host", since 80 is the default for http and is left out.
    parsed.hostHeader = std::string(authority.substr(0, authority.size() - portText.size()));
    if (!parsed.hostHeader.empty() && parsed.hostHeader.back() == ':')
        parsed.hostHeader.pop_back();
    if (parsed.port != 80)
        parsed.hostHeader += ":" + std::to_string(parsed.port);
    parsed.target = target.empty() ? "/" : std::string(target);
    if (parsed.target.front() == '?')
        parsed.target.insert(0, "/");
    out = std::move(parsed);
    return true;
}

bool HttpGet(std::string_view address, std::string_view userAgent, const HttpGetOptions& options, int* status)
{
    HttpAddress parsed;
    if (!ParseHttpAddress(address, parsed))
        return false;
    // A line break here would end the header early. The cast keeps bytes from 0x80 up from
    // comparing as negative where char is signed.
    for (char c : userAgent)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;

    Socket connection(OpenConnection(parsed, options.connectTimeoutMs));
    if (connection.fd < 0)
        return false;

    std::string request = "GET " + parsed.target + " HTTP/1.1\r\n";
    request += "Host: " + parsed.hostHeader + "\r\n";
    if (!userAgent.empty())
        request += "User-Agent: " + std::string(userAgent) + "\r\n";
    request += "Connection: close\r\n\r\n";

    // Starts after connecting, so a slow connection does not use up the time for the exchange.
    SteadyTime deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.exchangeTimeoutMs);
    std::string line;
    int code = 0;
    if (!SendAll(connection.fd, request, deadline) || !ReadStatusLine(connection.fd, line, deadline) ||
        !ParseStatus(line, code))
        return false;
    // Written only on success. Any well-formed status counts, so a 404 also returns true; callers
    // who care must look at the code.
    if (status)
        *status = code;
    return true;
}

} // namespace vorlinde::platform
