// Packets of the client/server link as a server connection reads them.
#include <unistd.h>

#include "foundation/ClientServer.h"
#include "fuzz/FuzzSupport.h"

namespace {

class Listener : public ServerListener {
public:
    // Reads the payload to its end, one byte at a time, so its whole length is exercised. The
    // listener must delete it, also after a StreamError.
    void onData(uint16_t, DataStream* payload, int) override {
        uint8_t byte;
        try {
            while (payload->read(&byte, 1, 1) == 1) {
            }
        } catch (const StreamError&) {
        }
        delete payload;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size > 100000) return 0;
    // Listener and server are built once and shared by all inputs; only the connection is new each
    // time.
    static Listener listener;
    static Server server(0, &listener, {"127.0.0.1"}, 60000);
    int ends[2];
    if (!fuzz::socketWithInput(data, size, ends)) return 0;
    {
        // The block destroys the connection before the write end is closed.
        ServerConnection connection(new Socket(ends[0], ""), 1000, &server, &listener, false);
        connection.run();
    }
    ::close(ends[1]);
    return 0;
}
