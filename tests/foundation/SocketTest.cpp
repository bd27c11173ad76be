/*
 * Runs real sockets against each other on the local machine, covering failed connects and binds, a
 * two-way exchange, and the ways a blocked call ends. Servers listen on port 0, so the system
 * picks a free port and localPort tells the client which.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/Socket.h"

namespace {

// Returns -1 when nothing is thrown; exceptions of other types pass through.
int socketErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SocketError& e) {
        return e.code;
    }
    return -1;
}

// A port that nothing listens on: bound once, then released.
int closedPort() {
    Socket s;
    s.listen(0);
    return s.localPort();
}

TEST(Socket, ConnectFailures) {
    Socket a;
    EXPECT_EQ(socketErrorOf([&] { a.connect("", 80); }), SOCKETERROR_RESOLVE);
    Socket b;
    int port = closedPort();
    EXPECT_EQ(socketErrorOf([&] { b.connect("127.0.0.1", port); }), SOCKETERROR_CONNECT);
}

TEST(Socket, BindingAPortInUseFails) {
    Socket first;
    EXPECT_EQ(first.listen(0), 0);
    Socket second;
    EXPECT_EQ(socketErrorOf([&] { second.listen(first.localPort()); }), SOCKETERROR_BIND);
}

TEST(Socket, AcceptReceiveAndSend) {
    Socket server;
    server.listen(0);
    int port = server.localPort();
    ASSERT_GT(port, 0);

    std::unique_ptr<Socket> accepted;
    std::thread acceptor([&] { accepted.reset(server.accept()); });
    Socket client;
    client.connect("localhost", port);
    // Joining first makes accepted visible here, and keeps a failing assertion from leaving the
    // test with the thread still joinable.
    acceptor.join();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(std::string(accepted->peerAddress.c_str()), "127.0.0.1");
    EXPECT_EQ(std::string(client.peerAddress.c_str()), "");

    EXPECT_EQ(client.send(String("hello"), 0), 5);
    // A receive may deliver fewer bytes than asked; loop for an exact count.
    char buffer[10] = {};
    int got = 0;
    while (got < 5) {
        int r = accepted->receive(buffer + got, 10 - got, 0);
        ASSERT_GT(r, 0);
        got += r;
    }
    EXPECT_EQ(std::string(buffer, 5), "hello");

    EXPECT_EQ(accepted->send("ok", 2, 0), 2);
    EXPECT_EQ(client.receive(buffer, 2, 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");

    accepted.reset();  // closes: the peer reads 0, and a send does not kill the process
    EXPECT_EQ(client.receive(buffer, 1, 0), 0);
    // The first sends can still succeed, because the reset from the closed peer arrives later; by
    // the last one it must be known.
    for (int i = 0; i < 3; ++i) client.send("x", 1, 0);
    EXPECT_LT(client.send("x", 1, 0), 0);
}

TEST(Socket, ShutdownWakesABlockedAccept) {
    Socket server;
    server.listen(0);
    // A marker that accept cannot return, so the null below proves that accept came back with
    // null.
    Socket* result = reinterpret_cast<Socket*>(1);
    std::thread acceptor([&] { result = server.accept(); });
    // Gives the other thread time to block inside accept before the shutdown.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.shutdown();
    acceptor.join();
    EXPECT_EQ(result, nullptr);
}

TEST(Socket, ReceiveTimeout) {
    Socket server;
    server.listen(0);
    Socket client;
    client.connect("127.0.0.1", server.localPort());
    // The system completes the connect for a listening socket, so one thread can connect first and
    // accept afterwards.
    std::unique_ptr<Socket> accepted(server.accept());
    accepted->setReceiveTimeout(50);
    char c;
    // The client stays open and sends nothing, so the timeout ends the call, with a negative
    // result rather than the 0 of a closed peer.
    EXPECT_LT(accepted->receive(&c, 1, 0), 0);
}

}  // namespace
