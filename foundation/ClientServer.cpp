/*
 * Exchanges typed packets between clients and a server over sockets, with one reading thread at
 * each end of a connection. A packet is a type byte, to which data packets add a channel, a length
 * and the payload. Sends may come from other threads, so they go through PacketWriter, whose lock
 * keeps packets whole and guards the socket pointer. The server's accept thread creates
 * connections and deletes finished ones, while its main thread pings them. Where both locks are
 * needed, mapLock is taken before the writer's lock, and listeners are called with neither held.
 */
#include "foundation/ClientServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/Clock.h"

namespace {

void sleepSlices(Thread& thread, int milliseconds) {
    // Sleeps in short slices so that a stop is noticed soon.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!thread.stopRequested && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

const char* unknownType = "Unknown packet type received (%d), packet dropped.\n";

// Reads the channel, length and payload of a data packet. The buffer is
// owned by the caller (new[]); false when the connection ended.
bool receiveData(Socket& socket, uint16_t& channel, uint8_t*& payload, uint16_t& length) {
    uint8_t head[4];
    if (!receiveAll(socket, head, 4)) return false;
    // Both numbers travel low byte first: the bytes 05 00 2C 01 give channel 5 and length 300.
    channel = (uint16_t)(head[0] | head[1] << 8);
    length = (uint16_t)(head[2] | head[3] << 8);
    payload = new uint8_t[length ? length : 1];
    if (!receiveAll(socket, payload, length)) {
        delete[] payload;
        payload = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> Packet::encode() const {
    std::vector<uint8_t> bytes(1, type);
    if (type == PACKET_DATA) {
        bytes.push_back((uint8_t)(channel & 0xFF));
        bytes.push_back((uint8_t)(channel >> 8));
        bytes.push_back((uint8_t)(length & 0xFF));
        bytes.push_back((uint8_t)(length >> 8));
        if (length && data) bytes.insert(bytes.end(), data, data + length);
    }
    return bytes;
}

// A socket may deliver fewer bytes than asked for, so this loops until the buffer is full. A
// length of 0 succeeds without reading; false covers an error as well as a closed connection.
bool receiveAll(Socket& socket, void* buffer, int length) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        int got = socket.receive(at, length, 0);
        if (got < 1) return false;
        at += got;
        length -= got;
    }
    return true;
}

bool PacketWriter::write(const Packet& packet, void (*afterType)(void*), void* context) {
    std::vector<uint8_t> bytes = packet.encode();
    // Held until the last byte is out, so packets from different threads can't mix on the wire. It
    // also keeps close() from deleting the socket in the middle of a send.
    std::lock_guard<std::mutex> guard(lock);
    if (!socket) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The type byte goes alone when someone wants to know when it left.
        size_t part = afterType && sent == 0 ? 1 : bytes.size() - sent;
        int r = socket->send(bytes.data() + sent, (int)part, 0);
        if (r < 1) return false;
        sent += (size_t)r;
        // Runs under the lock, so the callback must not use this writer again.
        if (afterType && sent == 1) afterType(context);
    }
    return true;
}

// Ends the traffic but keeps the socket object, because a reading thread still holds the plain
// pointer to it. close(), which deletes the object, is called from that reading thread.
void PacketWriter::shutdown() {
    std::lock_guard<std::mutex> guard(lock);
    if (socket) socket->shutdown();
}

void PacketWriter::close() {
    std::lock_guard<std::mutex> guard(lock);
    delete socket;
    socket = nullptr;
}

// ---- Client ----

Client::Client(const String& host, int port, ClientListener* listener)
    : listener(listener), writer(new Socket()) {
    try {
        // Connecting happens in the caller's thread, so the outcome is known when the constructor
        // returns. After a failure no thread is started and send() does nothing.
        writer.socket->connect(host, port);
    } catch (const SocketError& e) {
        log(3, String::format("Cannot connect to host %s on port %d - error code %d.", host.c_str(), port, e.code));
        return;
    }
    connectedOnce = true;
    log(1, String::format("Client connected to host %s on port %d.", host.c_str(), port));
    start();
}

Client::~Client() {
    if (connectedOnce && handle) {
        Packet disconnect;
        disconnect.type = PACKET_DISCONNECT;
        writer.write(disconnect);
        // The server echoes the disconnect; without an echo the connection is cut.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(disconnectWaitMs);
        while (!ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Set only now, since run() could otherwise leave its loop before it reads the echo.
        stopRequested = true;
        writer.shutdown();
    }
    stop();
}

void Client::log(int level, const String& text) {
    if (listener) listener->log(level, text);
}

bool Client::connected() {
    std::lock_guard<std::mutex> guard(writer.lock);
    // ended is checked as well because a disconnect packet stops run() without closing the socket.
    return connectedOnce && writer.socket != nullptr && !ended;
}

void Client::send(const Packet& packet) {
    if (connectedOnce) writer.write(packet);
}

int Client::run() {
    Socket* socket = writer.socket;  // only this thread replaces it
    while (!stopRequested) {
        uint8_t type;
        if (!receiveAll(*socket, &type, 1)) {
            if (!stopRequested) log(3, "Connection to server lost.");
            writer.close();
            break;
        }
        if (type == PACKET_DISCONNECT) {
            log(3, "Connection terminated.");
            break;
        }
        if (type == PACKET_DATA) {
            uint16_t channel, length;
            uint8_t* payload;
            if (!receiveData(*socket, channel, payload, length)) {
                if (!stopRequested) log(3, "Connection to server lost.");
                writer.close();
                break;
            }
            if (listener) {
                DataStream* stream = new DataStream(payload, length, true);
                // The stream is deleted as soon as the listener returns, so the listener must not
                // keep it. On the server side nothing deletes it after onData, and that is left to
                // the listener.
                listener->onData(channel, stream);
                delete stream;
            } else {
                delete[] payload;
            }
        } else if (type == PACKET_PING) {
            Packet pong;
            pong.type = PACKET_PONG;
            writer.write(pong);
        } else {
            log(3, String::format(unknownType, (int)type));
        }
    }
    ended = true;
    return 0;
}

// ---- ServerConnection ----

ServerConnection::ServerConnection(Socket* socket, int id, Server* server, ServerListener* listener, bool start)
    : listener(listener), id(id), server(server), writer(socket) {
    if (start) this->start();
}

ServerConnection::~ServerConnection() {
    shutdown();
    stop();
}

bool ServerConnection::connected() {
    std::lock_guard<std::mutex> guard(writer.lock);
    return writer.socket != nullptr;
}

void ServerConnection::shutdown() {
    stopRequested = true;
    writer.shutdown();
}

void ServerConnection::send(const Packet& packet) {
    if (packet.type == PACKET_PING) {
        // The ping time is taken as the type byte leaves, not when send() is called, so waiting
        // for the writer's lock doesn't count towards the round trip.
        writer.write(packet, [](void* self) { static_cast<ServerConnection*>(self)->pingSentAt = (float)getTime(); },
                     this);
    } else {
        writer.write(packet);
    }
}

void ServerConnection::end(bool report, const String& message) {
    // At a server's shut-down the connection ends quietly.
    if (report && !stopRequested) {
        server->log(1, message);
        // The listener hears of the end while the id is still registered. removeConnection then
        // takes mapLock, so end() must not be called with that lock held.
        if (listener) listener->onDisconnect(id);
        server->removeConnection(id);
    }
    writer.close();
    // Last, because from here on reapFinished may delete this connection.
    finished = true;
}

int ServerConnection::run() {
    Socket* socket = writer.socket;  // only this thread replaces it
    for (;;) {
        uint8_t type;
        if (!socket || !receiveAll(*socket, &type, 1)) {
            end(true, String::format("Connection to client %d lost.", id));
            return 0;
        }
        if (type == PACKET_DISCONNECT) {
            // The client's destructor waits for this echo before it cuts the connection.
            Packet echo;
            echo.type = PACKET_DISCONNECT;
            send(echo);
            end(true, String::format("Client %d disconnected.", id));
            return 0;
        }
        if (type == PACKET_DATA) {
            uint16_t channel, length;
            uint8_t* payload;
            if (!receiveData(*socket, channel, payload, length)) {
                end(true, String::format("Connection to client %d lost.", id));
                return 0;
            }
            if (listener) listener->onData(channel, new DataStream(payload, length, true), id);
            else delete[] payload;
        } else if (type == PACKET_PONG) {
            roundTrip = (float)getTime() - pingSentAt;
        } else {
            server->log(3, String::format(unknownType, (int)type));
        }
    }
}

// ---- Server threads ----

int ServerAccept::run() {
    while (!stopRequested) {
        Socket* socket = server->listenSocket->accept();
        if (!socket) {
            if (!stopRequested) sleepSlices(*this, 100);  // e.g. out of descriptors: try again
            continue;
        }
        if (stopRequested) {
            delete socket;
            break;
        }
        server->acceptOne(socket);
    }
    return 0;
}

int ServerMain::run() {
    while (!stopRequested) {
        server->pingAll();
        sleepSlices(*this, server->pingIntervalMs);
    }
    return 0;
}

// ---- Server ----

Server::Server(int port, ServerListener* listener, const std::set<String>& allowedPeers, int pingIntervalMs)
    : listenSocket(new Socket()), port(port), listener(listener), allowedPeers(allowedPeers),
      pingIntervalMs(pingIntervalMs) {
    try {
        listenSocket->listen(port);
    } catch (const SocketError&) {
        log(1, "Server failed to start");
        return;
    }
    log(1, String::format("Server started on port %d.", port));
    acceptThread = new ServerAccept(this);
    acceptThread->start();
    mainThread = new ServerMain(this);
    mainThread->start();
}

Server::~Server() {
    // The accept thread goes first, so that no connection is added while the rest is taken down.
    // With the flag set before the shutdown, its loop ends instead of retrying when accept()
    // returns no socket.
    if (acceptThread) {
        acceptThread->stopRequested = true;
        listenSocket->shutdown();
        delete acceptThread;
    }
    delete mainThread;
    std::vector<ServerConnection*> all;
    {
        std::lock_guard<std::mutex> guard(mapLock);
        // The lists are emptied under the lock, but the connections are deleted outside it, so
        // that a connection thread that is just ending can still get mapLock in removeConnection.
        all.swap(owned);
        connections.clear();
    }
    // All sockets are shut down first, so that the threads wind up side by side rather than one
    // after another.
    for (ServerConnection* connection : all) connection->shutdown();
    for (ServerConnection* connection : all) delete connection;
    delete listenSocket;
}

void Server::log(int level, const String& text) {
    if (listener) listener->log(level, text);
}

void Server::acceptOne(Socket* socket) {
    // Finished connections are cleared away here, when the next client arrives, or in the
    // destructor, and not by their own threads.
    reapFinished();
    // An entry "*" admits every address; without it the peer's address must be listed exactly, and
    // an empty set refuses everyone.
    if (!allowedPeers.count("*") && !allowedPeers.count(socket->peerAddress)) {
        log(3, String::format("Refused connection from %s", socket->peerAddress.c_str()));
        delete socket;
        return;
    }
    int id;
    ServerConnection* connection;
    {
        std::lock_guard<std::mutex> guard(mapLock);
        id = nextId;
    }
    log(1, String::format("Accepted new connection [%d] from %s", id, socket->peerAddress.c_str()));
    connection = new ServerConnection(socket, id, this, listener, false);
    {
        std::lock_guard<std::mutex> guard(mapLock);
        connections[id] = connection;
        owned.push_back(connection);
    }
    // Registered and announced before it reads, so that its disconnect
    // always follows its connect.
    if (listener) listener->onConnect(id);
    {
        std::lock_guard<std::mutex> guard(mapLock);
        ++nextId;
    }
    connection->start();
}

void Server::reapFinished() {
    std::vector<ServerConnection*> done;
    {
        std::lock_guard<std::mutex> guard(mapLock);
        for (auto it = owned.begin(); it != owned.end();) {
            if ((*it)->finished) {
                done.push_back(*it);
                it = owned.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (ServerConnection* connection : done) delete connection;
}

void Server::pingAll() {
    Packet ping;
    ping.type = PACKET_PING;
    // Holding mapLock keeps each connection alive during the send: it leaves the map before its
    // finished flag allows deletion.
    std::lock_guard<std::mutex> guard(mapLock);
    for (auto& entry : connections) entry.second->send(ping);
}

void Server::send(const Packet& packet, int target) {
    std::lock_guard<std::mutex> guard(mapLock);
    // A positive target is one id, and an unknown one is ignored. Otherwise the packet goes to all
    // but the id -target: -3 reaches everyone except connection 3.
    if (target > 0) {
        auto found = connections.find(target);
        if (found != connections.end()) found->second->send(packet);
        return;
    }
    for (auto& entry : connections)
        if (entry.first != -target) entry.second->send(packet);
}

// Takes the id out of reach of sends and pings only; the object stays in owned until it is reaped.
void Server::removeConnection(int id) {
    std::lock_guard<std::mutex> guard(mapLock);
    connections.erase(id);
}

std::vector<int> Server::connectionIds() {
    std::lock_guard<std::mutex> guard(mapLock);
    std::vector<int> ids;
    for (auto& entry : connections) ids.push_back(entry.first);
    return ids;
}

float Server::roundTripOf(int id) {
    std::lock_guard<std::mutex> guard(mapLock);
    auto found = connections.find(id);
    return found == connections.end() ? -1.0f : found->second->roundTrip.load();
}
