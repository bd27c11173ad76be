// HTTP replies as the client reads them from its socket.
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/HTTPClient.h"
#include "foundation/Socket.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size > 100000) return 0;  // the reply must fit the socket buffer
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
    int sendSize = 1 << 20;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    ::close(ends[1]);
    Socket socket(ends[0], "");
    readHTTPResponse(socket, size > 0 && (data[0] & 1));
    return 0;
}
