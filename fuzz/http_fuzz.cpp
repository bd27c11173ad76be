// HTTP replies as the client reads them from its socket.
#include <unistd.h>

#include "foundation/HTTPClient.h"
#include "foundation/Socket.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size > 100000) return 0;  // the reply must fit the socket buffer
    int ends[2];
    if (!fuzz::socketWithInput(data, size, ends)) return 0;
    ::close(ends[1]);
    Socket socket(ends[0], "");
    readHTTPResponse(socket, size > 0 && (data[0] & 1));
    return 0;
}
