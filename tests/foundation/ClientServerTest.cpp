/*
 * Runs Server and Client against each other over loopback, or one of them against a raw Socket
 * where the test has to control the single bytes. Both sides report from their own threads into a
 * Recorder as text lines, and the tests wait for those lines instead of sleeping for a fixed time.
 * Recorders are declared before the Server or Client that reports to them, so they are destroyed
 * after it. Servers listen on port 0, which lets the system pick a free port, and boundPort tells
 * the peers which one it is.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ClientServer.h"

namespace {

// Returns as soon as the condition holds. Otherwise it tries 1000 times with 5 ms between, at
// least 5 seconds in all, and checks once more after the last pause.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

std::string payloadOf(DataStream* s) { return std::string((const char*)s->buffer, (size_t)s->size()); }

// Records what either side reports; safe to call from the link's threads.
class Recorder : public ClientListener, public ServerListener {
public:
    void log(int level, String text) override { add(std::to_string(level) + " " + text.c_str()); }
    // The two onData overloads differ in ownership: this one leaves the payload alone, the
    // server's one below deletes it.
    void onData(uint16_t channel, DataStream* payload) override {
        add("data " + std::to_string(channel) + " " + payloadOf(payload));
    }
    void onData(uint16_t channel, DataStream* payload, int clientId) override {
        add("data " + std::to_string(channel) + " " + payloadOf(payload) + " from " + std::to_string(clientId));
        delete payload;
    }
    void onConnect(int id) override { add("connect " + std::to_string(id)); }
    void onDisconnect(int id) override { add("disconnect " + std::to_string(id)); }

    void add(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
    }
    bool has(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    bool waitFor(const std::string& line) { return eventually([&] { return has(line); }); }
    // The prefix has to match from the first character, so "connect" does not count a line
    // "disconnect 1".
    int count(const std::string& prefix) {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    // Guards lines, which link threads extend while the test thread searches them.
    std::mutex lock;
    std::vector<std::string> lines;
};

// The packet only borrows the payload's bytes, so the string has to outlive it. In
// client.send(dataPacket(7, "abc")) the temporary string lasts until send has returned. The length
// has 16 bits, so a payload may have at most 65535 bytes.
Packet dataPacket(uint16_t channel, const std::string& payload) {
    Packet p;
    p.type = PACKET_DATA;
    p.channel = channel;
    p.length = (uint16_t)payload.size();
    p.data = (const uint8_t*)payload.data();
    return p;
}

TEST(ClientServer, PacketBytes) {
    std::string abc = "abc";
    // One byte of type, then channel and length with the low byte first, then the payload: channel
    // 7 is 07 00 and length 3 is 03 00. Channel 0x1234 below becomes 34 12, and a ping is its type
    // byte alone.
    EXPECT_EQ(dataPacket(7, abc).encode(), (std::vector<uint8_t>{0x11, 0x07, 0x00, 0x03, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(dataPacket(0x1234, "").encode(), (std::vector<uint8_t>{0x11, 0x34, 0x12, 0x00, 0x00}));
    Packet ping;
    ping.type = PACKET_PING;
    EXPECT_EQ(ping.encode(), (std::vector<uint8_t>{1}));
}

TEST(ClientServer, DataBothWaysAndAnOrderlyDisconnect) {
    Recorder serverSide, clientSide;
    Server server(0, &serverSide);
    ASSERT_TRUE(server.running());
    // The line names the port asked for, 0, not the one the system picked.
    EXPECT_TRUE(serverSide.has("1 Server started on port 0."));
    int port = server.boundPort();
    {
        Client client("127.0.0.1", port, &clientSide);
        // The client connects inside its constructor, so its line is there at once. The server
        // accepts on a thread of its own and has to be waited for.
        EXPECT_TRUE(clientSide.has("1 Client connected to host 127.0.0.1 on port " + std::to_string(port) + "."));
        ASSERT_TRUE(serverSide.waitFor("connect 1"));
        EXPECT_TRUE(serverSide.has("1 Accepted new connection [1] from 127.0.0.1"));

        client.send(dataPacket(7, "abc"));
        client.send(dataPacket(8, ""));
        EXPECT_TRUE(serverSide.waitFor("data 7 abc from 1"));
        // The two blanks enclose the empty payload.
        EXPECT_TRUE(serverSide.waitFor("data 8  from 1"));
        server.send(dataPacket(9, "xyz"), 1);
        EXPECT_TRUE(clientSide.waitFor("data 9 xyz"));
    }
    // The destructor waited for the echo of its disconnect.
    EXPECT_TRUE(clientSide.has("3 Connection terminated."));
    EXPECT_TRUE(serverSide.waitFor("disconnect 1"));
    EXPECT_TRUE(serverSide.has("1 Client 1 disconnected."));
    // The id may leave the list only after the disconnect was reported, so the list is polled.
    EXPECT_TRUE(eventually([&] { return server.connectionIds().empty(); }));
}

TEST(ClientServer, SendTargetsAndIdsNeverReused) {
    Recorder serverSide, a, b, c;
    Server server(0, &serverSide);
    int port = server.boundPort();
    auto first = std::make_unique<Client>("127.0.0.1", port, &a);
    ASSERT_TRUE(serverSide.waitFor("connect 1"));
    auto second = std::make_unique<Client>("127.0.0.1", port, &b);
    ASSERT_TRUE(serverSide.waitFor("connect 2"));
    auto third = std::make_unique<Client>("127.0.0.1", port, &c);
    ASSERT_TRUE(serverSide.waitFor("connect 3"));

    // A negative target means all but that id, 0 means everyone, and an id that nobody has reaches
    // no one.
    server.send(dataPacket(1, "all but two"), -2);
    server.send(dataPacket(1, "everyone"), 0);
    server.send(dataPacket(1, "nobody"), 9);
    // "everyone" was sent after "all but two" and a connection keeps its order. Once it has
    // arrived, a line missing at b cannot still be on its way.
    for (Recorder* r : {&a, &b, &c}) ASSERT_TRUE(r->waitFor("data 1 everyone"));
    EXPECT_TRUE(a.has("data 1 all but two"));
    EXPECT_FALSE(b.has("data 1 all but two"));
    EXPECT_TRUE(c.has("data 1 all but two"));
    EXPECT_EQ(a.count("data 1 nobody") + b.count("data 1 nobody") + c.count("data 1 nobody"), 0);
    EXPECT_EQ(server.connectionIds(), (std::vector<int>{1, 2, 3}));

    first.reset();
    second.reset();
    ASSERT_TRUE(serverSide.waitFor("disconnect 2"));
    Recorder d;
    // Ids 1 and 2 are free by now, yet the new client gets 4.
    Client fourth("127.0.0.1", port, &d);
    EXPECT_TRUE(serverSide.waitFor("connect 4"));
    EXPECT_TRUE(eventually([&] { return server.connectionIds() == std::vector<int>{3, 4}; }));
}

TEST(ClientServer, UnknownTypesAreDroppedAndReadingGoesOn) {
    Recorder serverSide;
    Server server(0, &serverSide);
    // A raw peer sends a ping (meant for clients), then data.
    Socket raw;
    raw.connect("127.0.0.1", server.boundPort());
    ASSERT_TRUE(serverSide.waitFor("connect 1"));
    uint8_t ping = PACKET_PING;
    // The server drops just this one byte, so the next byte is read as the type of a new packet.
    // The data arriving whole shows that reading stayed in step.
    raw.send(&ping, 1, 0);
    std::vector<uint8_t> data = dataPacket(5, "ok").encode();
    raw.send(data.data(), (int)data.size(), 0);
    EXPECT_TRUE(serverSide.waitFor("data 5 ok from 1"));
    EXPECT_TRUE(serverSide.has("3 Unknown packet type received (1), packet dropped.\n"));
}

TEST(ClientServer, ClientAnswersPingsAndDropsPongs) {
    Socket listener;
    listener.listen(0);
    Recorder clientSide;
    auto client = std::make_unique<Client>("127.0.0.1", listener.localPort(), &clientSide);
    std::unique_ptr<Socket> peer(listener.accept());
    ASSERT_TRUE(peer);
    const uint8_t pong = PACKET_PONG, ping = PACKET_PING;
    // The pong goes first, so the answer to the ping also shows that the client read on past it.
    peer->send(&pong, 1, 0);
    peer->send(&ping, 1, 0);
    uint8_t answer = 0;
    ASSERT_TRUE(receiveAll(*peer, &answer, 1));
    EXPECT_EQ(answer, PACKET_PONG);
    EXPECT_TRUE(clientSide.waitFor("3 Unknown packet type received (2), packet dropped.\n"));

    // The disconnect is echoed so the destructor ends at once.
    std::thread echo([&] {
        uint8_t b;
        // This has to run on a second thread, because the main thread is held in the client's
        // destructor while that waits for the echo.
        if (receiveAll(*peer, &b, 1) && b == PACKET_DISCONNECT) peer->send(&b, 1, 0);
    });
    client.reset();
    echo.join();
    EXPECT_TRUE(clientSide.has("3 Connection terminated."));
}

TEST(ClientServer, ServerPingsItsConnections) {
    Recorder serverSide;
    Server server(0, &serverSide, {"127.0.0.1"}, 20);
    Socket raw;
    raw.connect("127.0.0.1", server.boundPort());
    uint8_t got = 0;
    ASSERT_TRUE(receiveAll(raw, &got, 1));
    EXPECT_EQ(got, PACKET_PING);
    const uint8_t pong = PACKET_PONG;
    raw.send(&pong, 1, 0);
    EXPECT_TRUE(eventually([&] { return server.roundTripOf(1) >= 0; }));
}

TEST(ClientServer, Failures) {
    Recorder first, second, clientSide;
    Server server(0, &first);
    // A port already in use does not make the constructor throw; the server exists but is not
    // running.
    Server taken(server.boundPort(), &second);
    EXPECT_FALSE(taken.running());
    EXPECT_TRUE(second.has("1 Server failed to start"));

    int closedPort;
    {
        // Listening briefly and closing again yields a port number on which nothing of this test
        // listens any more.
        Socket s;
        s.listen(0);
        closedPort = s.localPort();
    }
    Client refused("127.0.0.1", closedPort, &clientSide);
    EXPECT_TRUE(clientSide.has("3 Cannot connect to host 127.0.0.1 on port " + std::to_string(closedPort) +
                               " - error code 3."));
    EXPECT_FALSE(refused.connected());
    refused.send(dataPacket(1, "x"));  // goes nowhere

    // A peer that goes away without a disconnect.
    {
        // Leaving the scope closes the socket without a disconnect packet, so the server logs the
        // connection as lost before it reports the disconnect.
        Socket raw;
        raw.connect("127.0.0.1", server.boundPort());
        ASSERT_TRUE(first.waitFor("connect 1"));
    }
    EXPECT_TRUE(first.waitFor("disconnect 1"));
    EXPECT_TRUE(first.has("1 Connection to client 1 lost."));
}

TEST(ClientServer, ClientNoticesALostServer) {
    Recorder clientSide;
    Socket listener;
    listener.listen(0);
    // The system completes the connection while it is still queued at the listener, so the
    // constructor can return before accept is called.
    Client client("127.0.0.1", listener.localPort(), &clientSide);
    delete listener.accept();
    EXPECT_TRUE(clientSide.waitFor("3 Connection to server lost."));
    EXPECT_TRUE(eventually([&] { return !client.connected(); }));
}

TEST(ClientServer, PeersOutsideTheAllowedListAreRefused) {
    Recorder serverSide, clientSide;
    Server server(0, &serverSide, {"10.1.2.3"});
    Client client("127.0.0.1", server.boundPort(), &clientSide);
    // The address is checked only after the connection is made. The client therefore sees a lost
    // server, not a failed connect, and the server's listener hears of no connection.
    EXPECT_TRUE(serverSide.waitFor("3 Refused connection from 127.0.0.1"));
    EXPECT_TRUE(clientSide.waitFor("3 Connection to server lost."));
    EXPECT_EQ(serverSide.count("connect"), 0);
}

TEST(ClientServer, ClientDestructorEndsWithoutAnEcho) {
    Socket listener;
    listener.listen(0);
    // A client also works without a listener.
    auto client = std::make_unique<Client>("127.0.0.1", listener.localPort(), nullptr);
    std::unique_ptr<Socket> silent(listener.accept());
    auto begin = std::chrono::steady_clock::now();
    // Nobody answers the disconnect here, so the destructor has to give up waiting by itself.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

TEST(ClientServer, ShutdownWithLiveConnections) {
    Recorder serverSide;
    auto server = std::make_unique<Server>(0, &serverSide);
    Socket raw1, raw2;
    raw1.connect("127.0.0.1", server->boundPort());
    raw2.connect("127.0.0.1", server->boundPort());
    // Ids are given in order, so once 2 is reported both connections are live when the server
    // goes.
    ASSERT_TRUE(serverSide.waitFor("connect 2"));
    server.reset();  // ends every thread and closes the connections
    uint8_t b;
    int r;
    do r = raw1.receive(&b, 1, 0);
    while (r > 0);  // pings may still be queued; then the end of the connection
    EXPECT_EQ(r, 0);
}

}  // namespace
