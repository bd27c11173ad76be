/*
 * Wraps the POSIX socket calls for IPv4 TCP. A client goes through createTcpSocket, resolveIPv4
 * and connectIPv4, a server through createTcpSocket, bindAny, listen and accept; both then use
 * receive and send. Nothing is remembered between calls: the caller owns each descriptor and has
 * to hand it to close.
 */
#include "platform/net/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace net {

int createTcpSocket() {
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec; setting it at creation
    // leaves no gap in which another thread could fork.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd;
}

bool resolveIPv4(const char* host, uint8_t address[4]) {
    if (!host || !*host) return false;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        std::memcpy(address, &in->sin_addr.s_addr, 4);
        ok = true;
        break;
    }
    ::freeaddrinfo(found);
    return ok;
}

int connectIPv4(int fd, const uint8_t address[4], uint16_t port) {
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    std::memcpy(&to.sin_addr.s_addr, address, 4);
    int r;
    do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    while (r < 0 && errno == EINTR);
    return r;
}

int bindAny(int fd, uint16_t port) {
    // Lets a restarted server take its port while old connections linger in
    // TIME_WAIT; a port with a live listener still fails.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at;
    std::memset(&at, 0, sizeof at);
    at.sin_family = AF_INET;
    // With port 0 the system picks a free port, which localPort then tells.
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
}

int listen(int fd, int backlog) { return ::listen(fd, backlog); }

int accept(int fd, uint8_t peer[4]) {
    sockaddr_in from;
    socklen_t size = sizeof from;
    int r;
    // ECONNABORTED means that a waiting peer gave up, which says nothing about the listener, so
    // the next one is awaited.
    do r = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
    while (r < 0 && (errno == EINTR || errno == ECONNABORTED));
    if (r >= 0) std::memcpy(peer, &from.sin_addr.s_addr, 4);
    return r;
}

int receive(int fd, void* buffer, int length, int flags) {
    // A negative length would turn into a huge size_t.
    if (length < 0) return -1;
    ssize_t r;
    // Only an interrupted call is repeated; a receive timeout ends in -1. A result of 0 for a
    // positive length means the peer has finished sending.
    do r = ::recv(fd, buffer, (size_t)length, flags);
    while (r < 0 && errno == EINTR);
    return (int)r;
}

int send(int fd, const void* data, int length, int flags) {
    if (length < 0) return -1;
    ssize_t r;
    // May accept fewer bytes than length; the caller has to send the rest.
    do r = ::send(fd, data, (size_t)length, flags | MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    return (int)r;
}

// Leaves the descriptor open, so close must still follow. Calling this first lets blocked calls
// end before the number can be reused.
void shutdown(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void close(int fd) {
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit a reused number.
    if (fd >= 0) ::close(fd);
}

int localPort(int fd) {
    sockaddr_in at;
    socklen_t size = sizeof at;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) return -1;
    return ntohs(at.sin_port);
}

void setReceiveTimeout(int fd, int milliseconds) {
    timeval t;
    t.tv_sec = milliseconds / 1000;
    // 1500 milliseconds become 1 second and 500000 microseconds.
    t.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

}  // namespace net
