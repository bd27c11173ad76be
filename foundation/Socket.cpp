/*
 * Wraps one TCP descriptor for its whole life: a constructor creates it or takes it over, and the
 * destructor closes it. connect and listen throw SocketError when their setup steps fail. receive
 * and send hand back the platform layer's result as it is.
 */
#include "foundation/Socket.h"

#include "platform/net/Net.h"

Socket::Socket() : fd(net::createTcpSocket()) {}

Socket::Socket(int fd, const String& peerAddress) : fd(fd), peerAddress(peerAddress) {}

Socket::~Socket() { net::close(fd); }

void Socket::connect(const String& host, int port) {
    uint8_t address[4];
    if (!net::resolveIPv4(host.c_str(), address)) throw SocketError{SOCKETERROR_RESOLVE};
    // A negative descriptor from the constructor is first noticed here or in listen, so it
    // surfaces as that call's error code.
    if (fd < 0 || net::connectIPv4(fd, address, (uint16_t)port) != 0) throw SocketError{SOCKETERROR_CONNECT};
}

int Socket::receive(void* buffer, int length, int flags) { return net::receive(fd, buffer, length, flags); }

int Socket::send(const void* data, int length, int flags) { return net::send(fd, data, length, flags); }

int Socket::send(const String& text, int flags) { return net::send(fd, text.data, (int)text.length, flags); }

int Socket::listen(int port) {
    if (fd < 0 || net::bindAny(fd, (uint16_t)port) != 0) throw SocketError{SOCKETERROR_BIND};
    return net::listen(fd, 5);
}

Socket* Socket::accept() {
    uint8_t peer[4];
    int accepted = net::accept(fd, peer);
    if (accepted < 0) return nullptr;
    return new Socket(accepted, String::format("%i.%i.%i.%i", peer[0], peer[1], peer[2], peer[3]));
}

void Socket::shutdown() { net::shutdown(fd); }

int Socket::localPort() const { return net::localPort(fd); }

void Socket::setReceiveTimeout(int milliseconds) { net::setReceiveTimeout(fd, milliseconds); }
