#pragma once
// A small TCP link between one server and many clients. Both sides exchange
// packets: ping (1), pong (2), disconnect (3) and data (17) on a 16-bit
// channel; data payloads are handed to a listener as a DataStream.
//
// Wire format, little-endian: type byte; for data also channel (2 bytes),
// length (2 bytes) and the payload.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/DataStream.h"
#include "foundation/Socket.h"
#include "foundation/String.h"
#include "foundation/Thread.h"

enum {
    PACKET_PING = 1,
    PACKET_PONG = 2,
    PACKET_DISCONNECT = 3,
    PACKET_DATA = 17
};

struct Packet {
    uint8_t type = 0;
    uint16_t channel = 0;            // data only
    uint16_t length = 0;             // data only: payload bytes
    const uint8_t* data = nullptr;   // data only: the payload, the caller's

    // The packet's bytes on the wire.
    std::vector<uint8_t> encode() const;
};

// Log levels: 1 events, 3 errors. Called on the link's threads.
class ClientListener {
public:
    virtual ~ClientListener() {}
    virtual void log(int level, String text) {}
    // The stream is deleted by the client when the call returns.
    virtual void onData(uint16_t channel, DataStream* payload) {}
};

class ServerListener {
public:
    virtual ~ServerListener() {}
    virtual void log(int level, String text) {}
    // The listener owns the stream and deletes it.
    virtual void onData(uint16_t channel, DataStream* payload, int clientId) { delete payload; }
    virtual void onConnect(int clientId) {}
    virtual void onDisconnect(int clientId) {}
};

// Serialises the packets written to one socket and lets it be closed while
// other threads may still try to send.
class PacketWriter {
public:
    explicit PacketWriter(Socket* socket) : socket(socket) {}
    ~PacketWriter() { delete socket; }
    // False when the socket is gone or the write failed. afterType runs
    // right after the type byte has been written.
    bool write(const Packet& packet, void (*afterType)(void*) = nullptr, void* context = nullptr);
    void shutdown();  // wakes a receive blocked on the socket
    void close();     // deletes the socket; later writes do nothing
    Socket* socket;
    std::mutex lock;
};

// Reads exactly `length` bytes; false when the connection ends first.
bool receiveAll(Socket& socket, void* buffer, int length);

class Client : public Thread {
public:
    ClientListener* listener;

    // Connects (blocking) and starts reading; a failed connect is logged and
    // starts nothing.
    Client(const String& host, int port, ClientListener* listener);
    // Sends a disconnect, waits for the server's echo (at most
    // disconnectWaitMs, then the connection is cut) and ends the thread.
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void send(const Packet& packet);
    int run() override;
    bool connected();  // false after a failed connect or once the connection was lost

    static constexpr int disconnectWaitMs = 2000;

private:
    void log(int level, const String& text);
    PacketWriter writer;
    bool connectedOnce = false;
    std::atomic<bool> ended{false};
};

class Server;

class ServerConnection : public Thread {
public:
    ServerListener* listener;
    int id;
    Server* server;
    std::atomic<float> pingSentAt{0};
    std::atomic<float> roundTrip{-1};  // -1 until the first pong
    std::atomic<bool> finished{false};  // the thread has ended

    // Starts reading at once unless start is false (the server starts it once
    // the connection is registered).
    ServerConnection(Socket* socket, int id, Server* server, ServerListener* listener, bool start = true);
    ~ServerConnection() override;

    // Nothing once the socket is gone.
    void send(const Packet& packet);
    int run() override;
    bool connected();
    void shutdown();  // ends the reading thread quietly (server shut-down)

private:
    void end(bool report, const String& message);
    PacketWriter writer;
};

class ServerAccept : public Thread {
public:
    Server* server;
    explicit ServerAccept(Server* server) : server(server) {}
    ~ServerAccept() override { stop(); }
    int run() override;
};

class ServerMain : public Thread {
public:
    Server* server;
    explicit ServerMain(Server* server) : server(server) {}
    ~ServerMain() override { stop(); }
    int run() override;
};

class Server {
public:
    std::map<int, ServerConnection*> connections;  // live connections by id
    Socket* listenSocket;
    int port;
    ServerListener* listener;
    int nextId = 1;
    ServerMain* mainThread = nullptr;
    ServerAccept* acceptThread = nullptr;
    // Addresses whose connections are accepted; "*" accepts every peer.
    std::set<String> allowedPeers;
    int pingIntervalMs;

    // Listens (port 0 takes a free port; see boundPort) and starts the
    // accept and ping threads; a port that cannot be bound starts nothing.
    Server(int port, ServerListener* listener, const std::set<String>& allowedPeers = {"127.0.0.1"},
           int pingIntervalMs = 5000);
    // Ends the threads, closes every connection and deletes them.
    virtual ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // target > 0: that client; target <= 0: every client but -target.
    void send(const Packet& packet, int target);
    void log(int level, const String& text);
    void removeConnection(int id);

    bool running() const { return acceptThread != nullptr; }
    int boundPort() const { return listenSocket->localPort(); }
    std::vector<int> connectionIds();
    float roundTripOf(int id);  // -1 for an unknown id

private:
    friend class ServerAccept;
    friend class ServerMain;
    void acceptOne(Socket* socket);
    void pingAll();
    void reapFinished();

    std::mutex mapLock;  // guards connections, owned and nextId
    std::vector<ServerConnection*> owned;  // every connection not yet deleted
};
