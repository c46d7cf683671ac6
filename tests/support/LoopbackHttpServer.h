#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlinde::test {

// A one-request-at-a-time HTTP server on 127.0.0.1 at an ephemeral port, for
// checking what a client sends. Until ServeOne is called, connections complete
// their handshake in the listen queue and then get no answer.
class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            listener = -1;
            return;
        }
        port = ntohs(address.sin_port);
    }
    ~LoopbackHttpServer()
    {
        if (listener >= 0)
            ::close(listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Ok() const { return listener >= 0; }
    std::uint16_t Port() const { return port; }
    std::string Url(std::string_view target) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + std::string(target);
    }

    // Waits up to timeoutMs for a connection, reads the request head (up to
    // the blank line, at most 16 KiB, within timeoutMs), sends response and
    // closes. The head as received, or nothing when no client came.
    std::optional<std::string> ServeOne(int timeoutMs,
                                        std::string_view response = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n")
    {
        if (listener < 0 || !Readable(listener, timeoutMs))
            return std::nullopt;
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return std::nullopt;
        std::string head;
        char buffer[512];
        while (head.size() < 16384 && head.find("\r\n\r\n") == std::string::npos && Readable(client, timeoutMs)) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        if (!response.empty())
            (void)!::send(client, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(client);
        return head;
    }

    // True when a client connects within timeoutMs (the connection is left queued).
    bool ClientWaiting(int timeoutMs) const { return listener >= 0 && Readable(listener, timeoutMs); }

private:
    static bool Readable(int fd, int timeoutMs)
    {
        pollfd entry{fd, POLLIN, 0};
        int ready;
        do
            ready = ::poll(&entry, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

    int listener = -1;
    std::uint16_t port = 0;
};

} // namespace vorlinde::test
