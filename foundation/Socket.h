#pragma once
// A blocking IPv4 TCP socket: a client connects to a host and port; a server
// listens on a port and accepts connections, each a new Socket that knows its
// peer's dotted address.
#include "foundation/String.h"

enum {
    SOCKETERROR_RESOLVE = 2,  // the host name does not resolve
    SOCKETERROR_CONNECT = 3,  // the connection is refused or fails
    SOCKETERROR_BIND = 4      // the port cannot be bound
};

struct SocketError {
    int code;
};

class Socket {
public:
    int fd;
    String peerAddress;  // dotted address of an accepted connection; "" otherwise

    Socket();                                   // a new unconnected descriptor
    Socket(int fd, const String& peerAddress);  // takes over an accepted descriptor
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();  // closes the descriptor

    void connect(const String& host, int port);  // throws SocketError 2 or 3
    int receive(void* buffer, int length, int flags);  // bytes received, 0 closed, < 0 failed
    int send(const void* data, int length, int flags);
    int send(const String& text, int flags);
    int listen(int port);  // binds every local address (SocketError 4), backlog 5
    // The next incoming connection, owned by the caller; null when accepting
    // fails (for instance after shutdown()).
    Socket* accept();

    // Ends both directions: calls blocked in receive or accept return.
    void shutdown();
    // The local port (useful after listening on port 0), or -1.
    int localPort() const;
    // Receives waiting longer fail (return < 0); 0 waits without limit.
    void setReceiveTimeout(int milliseconds);
};
