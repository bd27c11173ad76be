#pragma once
// Bare IPv4 TCP calls over POSIX sockets for the socket class. Addresses are
// four bytes in network order; results are the system's, -1 on failure.
#include <cstdint>

namespace net {

int createTcpSocket();
// The first IPv4 address of a host name or dotted address; false when it
// does not resolve.
bool resolveIPv4(const char* host, uint8_t address[4]);
int connectIPv4(int fd, const uint8_t address[4], uint16_t port);
// Binds every local address; an address in use by a listener fails.
int bindAny(int fd, uint16_t port);
int listen(int fd, int backlog);
// The accepted descriptor and the peer's address, or -1.
int accept(int fd, uint8_t peer[4]);
int receive(int fd, void* buffer, int length, int flags);
// Never raises SIGPIPE: a closed peer gives -1.
int send(int fd, const void* data, int length, int flags);
// Wakes calls blocked on the descriptor (receive, accept); they return at once.
void shutdown(int fd);
void close(int fd);
// The port the descriptor is bound to, or -1.
int localPort(int fd);
// A receive waiting longer than this returns -1; 0 waits without limit.
void setReceiveTimeout(int fd, int milliseconds);

}  // namespace net
