/*
 * Runs the HTTP client, and the XML loading built on it, against a real server on the loopback
 * address. Each test hands ReplyServer the raw bytes to answer with, makes its calls through
 * url(), and then checks both the recorded request text and what the client made of the reply. A
 * server thread handles one connection per reply, so a test needs as many replies as the requests
 * it expects to be answered. Failures that arrive as exceptions are turned into plain codes by
 * socketErrorOf() and xmlErrorOf().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/XmlDump.h"
#include "foundation/HTTPClient.h"
#include "foundation/XMLNode.h"

namespace {

// Goes by the stored length, so zero bytes inside the text survive.
std::string str(const String& s) { return std::string(s.data, s.length); }
String bytes(const std::string& s) {
    // repeat() serves only to get a String of the right length, whose characters are then
    // overwritten; this keeps zero bytes as well.
    String r = String::repeat(' ', (unsigned)s.size());
    if (!s.empty()) std::memcpy(r.data, s.data(), s.size());
    return r;
}

// A loopback server that answers one connection per canned reply, in order,
// and records each request (up to the end of its headers and announced body).
class ReplyServer {
public:
    explicit ReplyServer(std::vector<std::string> replies, bool waitForClose = false)
        : replies(std::move(replies)), waitForClose(waitForClose) {
        // Port 0 lets the system pick a free port, which is read back for url(). Listening starts
        // before the thread does, so a client may connect as soon as the constructor returns.
        listener.listen(0);
        port = listener.localPort();
        worker = std::thread([this] { serve(); });
    }
    ~ReplyServer() {
        // Must come before join(): if the test made fewer connections than there are replies,
        // serve() is still waiting in accept() and needs to be woken to return.
        listener.shutdown();
        worker.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> guard(lock);
        // Returns a copy made under the lock, because the server thread may still be adding
        // requests.
        return received;
    }
    int port = 0;

private:
    void serve() {
        for (const std::string& reply : replies) {
            std::unique_ptr<Socket> connection(listener.accept());
            if (!connection) return;
            std::string request;
            // Read byte by byte so that nothing past the blank line is taken before the body
            // length is known. The client ends its lines with a bare line feed, hence the search
            // for two of them.
            char c;
            while (request.find("\n\n") == std::string::npos && connection->receive(&c, 1, 0) == 1) request += c;
            size_t at = request.find("Content-length: ");
            if (at != std::string::npos) {
                // The 16 skips "Content-length: ", spelled just as the client sends it, so that
                // atoi() starts at the digits.
                int length = std::atoi(request.c_str() + at + 16);
                while (length-- > 0 && connection->receive(&c, 1, 0) == 1) request += c;
            }
            {
                // Recorded before the reply goes out, so a client call that has received its reply
                // can rely on finding its request in requests().
                std::lock_guard<std::mutex> guard(lock);
                received.push_back(request);
            }
            connection->send(reply.data(), (int)reply.size(), 0);
            // Holds the connection open until the client closes it. Otherwise the socket is
            // destroyed at the end of this pass.
            if (waitForClose)
                while (connection->receive(&c, 1, 0) > 0) {
                }
        }
    }

    Socket listener;
    std::mutex lock;
    std::vector<std::string> received;
    std::vector<std::string> replies;
    bool waitForClose;
    std::thread worker;
};

int socketErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SocketError& e) {
        return e.code;
    }
    // No SocketError was thrown. Exceptions of other types are not caught and fail the test.
    return -1;
}

TEST(Http, AddressParts) {
    const struct {
        const char* url;
        const char* host;
        unsigned port;
        const char* path;
    } cases[] = {
        {"http://example/data/a.xml?x=1", "example", 80, "/data/a.xml?x=1"},
        {"HTTP://Example:8080/data/a.xml?x=1", "Example", 8080, "/data/a.xml?x=1"},
        {"http://example:8080", "example:8080", 80, "/"},
        {"http://example/a:b", "example", 80, "/a:b"},
        {"http://example:/x", "example", 0, "/x"},
        {"http://", "", 80, "/"},
        {"ftp://example/a", "", 0, "/"},
        {"http:/", "", 0, "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(urlHost(c.url)), c.host) << c.url;
        EXPECT_EQ(urlPort(c.url), c.port) << c.url;
        EXPECT_EQ(str(urlPath(c.url)), c.path) << c.url;
    }
}

TEST(Http, GetSendsTheRequestAndReadsTheAnnouncedBody) {
    // The reply announces 5 bytes but sends 12, so only "hello" may end up in the body. The header
    // lines cover extra spaces around a value, a line without a colon and a space before the
    // colon.
    ReplyServer server({"HTTP/1.1 200 OK\r\nContent-Type:  text/xml \r\nLocation: http://x/y\r\nX-Flag\r\n"
                        "Odd :v\r\nContent-Length: 5\r\n\r\nhello, world"});
    HTTPResponse r = httpGet(bytes(server.url("/data/a.xml?x=1")));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /data/a.xml?x=1 HTTP/1.1\nHost: 127.0.0.1\nConnection: close\nAccept: text/xml\n\n");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentLength, 5);
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "hello");
    std::map<std::string, std::string> headers;
    // Names arrive in lower case and values trimmed, but the space before the colon stays part of
    // the name, as in "odd ". The map makes the comparison independent of the order of the
    // headers.
    for (const auto& h : r.headers) headers[str(h.first)] = str(h.second);
    const std::map<std::string, std::string> expected = {{"content-type", "text/xml"},
                                                         {"location", "http://x/y"},
                                                         {"x-flag", ""},
                                                         {"odd ", "v"},
                                                         {"content-length", "5"}};
    EXPECT_EQ(headers, expected);
}

TEST(Http, PostFormAndHead) {
    ReplyServer server({"HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok"});
    // The fields are given as b, a and sent as a, b. The body "a=1&b=2" is 7 bytes, which is the
    // announced length.
    HTTPResponse r = httpPostForm(bytes(server.url("/form")), {{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "ok");
    HTTPResponse head = httpGetHeaders(bytes(server.url("/")));
    EXPECT_EQ(head.status, 200);
    // The server announces 2 bytes and even sends them, yet the client must neither wait for them
    // nor report them.
    EXPECT_EQ(head.contentLength, 0);  // a HEAD reply has no body
    EXPECT_TRUE(head.body.empty());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0],
              "POST /form HTTP/1.1\nHost: 127.0.0.1\nConnection: close\nAccept: text/xml\n"
              "Content-type: application/x-www-form-urlencoded\nContent-length: 7\n\na=1&b=2");
    EXPECT_EQ(server.requests()[1], "HEAD / HTTP/1.1\nHost: 127.0.0.1\nConnection: close\nAccept: text/xml\n\n");
}

TEST(Http, StatusClasses) {
    const struct {
        const char* statusLine;
        int status;
        // The code follows the first digit of the status: 2xx gives 0, 3xx gives 1, 4xx gives 2,
        // 5xx gives 3 and 1xx gives 5. A status line without a number gives 4.
        int check;
    } cases[] = {
        {"HTTP/1.1 200 OK", 200, 0},        {"HTTP/1.1 301 Moved", 301, 1}, {"HTTP/1.1 404 Not Found", 404, 2},
        {"HTTP/1.1 503 Busy", 503, 3},      {"HTTP/1.1", 0, 4},             {"HTTP/1.1 101 Switching", 101, 5},
        {"HTTP/1.1 204", 204, 0},
    };
    for (const auto& c : cases) {
        std::string reply = std::string(c.statusLine) + "\r\n\r\n";
        // The reply is given twice because httpGet() and httpCheckURL() each open a connection of
        // their own.
        ReplyServer server({reply, reply});
        EXPECT_EQ(httpGet(bytes(server.url("/"))).status, c.status) << c.statusLine;
        EXPECT_EQ(httpCheckURL(bytes(server.url("/"))), c.check) << c.statusLine;
    }
}

TEST(Http, UnreadableRepliesGiveStatusZeroAndNoBody) {
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"negative length", "HTTP/1.1 200 OK\nContent-Length: -1\n\nabc"},
        {"length above the limit", "HTTP/1.1 200 OK\nContent-Length: " + std::to_string(httpMaxBodyLength + 1) +
                                       "\n\nabc"},
        {"length beyond 32 bits", "HTTP/1.1 200 OK\nContent-Length: 99999999999\n\nabc"},
        {"length with trailing junk", "HTTP/1.1 200 OK\nContent-Length: 3x\n\nabc"},
        {"body cut short", "HTTP/1.1 200 OK\nContent-Length: 10\n\nabc"},
        {"endless headers", "HTTP/1.1 200 OK\nX: " + std::string(httpMaxHeaderBytes, 'a') + "\n\n"},
    };
    for (const auto& c : cases) {
        ReplyServer server({c.reply});
        HTTPResponse r = httpGet(bytes(server.url("/")));
        // Each status line but the unfinished header case is plainly a 200, but a reply that
        // cannot be read in full counts as no reply, so callers never see 200 with part of a body.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.contentLength, 0) << c.name;
        EXPECT_TRUE(r.body.empty()) << c.name;
    }
}

TEST(Http, RepliesWithoutALengthHaveNoBody) {
    // Chunked bodies are not decoded: the reply counts as a success with an empty body, and the
    // chunk text is not handed out as content.
    for (const char* reply : {"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n3\nabc\n0\n\n",
                              "HTTP/1.1 200 OK\nContent-Length: 0\n\n"}) {
        ReplyServer server({reply});
        HTTPResponse r = httpGet(bytes(server.url("/")));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentLength, 0);
        EXPECT_TRUE(r.body.empty());
    }
}

TEST(Http, ConnectionClosedEarly) {
    ReplyServer server({"HTTP/1.1 200 OK\nX-A: 1\n", ""});
    HTTPResponse inHeaders = httpGet(bytes(server.url("/")));
    // Headers that stop early keep what has arrived, here the status and one header, unlike a body
    // cut short, which resets the status to 0.
    EXPECT_EQ(inHeaders.status, 200);
    EXPECT_EQ(inHeaders.headers.size(), 1u);
    EXPECT_EQ(httpGet(bytes(server.url("/"))).status, 0);
}

TEST(Http, SilentServerTimesOut) {
    // The timeout is shared by all requests in the process, so it is put back at the end for the
    // tests that follow.
    setHTTPTimeout(100);
    {
        // The server holds the connection open, so the call can end only through the client's own
        // timeout. The server then sees the close, which lets its destructor join the thread.
        ReplyServer server({""}, true);
        EXPECT_EQ(httpGet(bytes(server.url("/"))).status, 0);
    }
    setHTTPTimeout(30000);
}

TEST(Http, ControlBytesInTheAddressCannotAddHeaders) {
    ReplyServer server({"HTTP/1.1 200 OK\n\n"});
    httpGet(bytes(server.url("/a b\r\nX-Injected: 1")));
    ASSERT_EQ(server.requests().size(), 1u);
    // In the path, the space, carriage return and line feed are sent as %20, %0D and %0A, so the
    // request line stays one line. The colon is left as it is.
    EXPECT_EQ(server.requests()[0].substr(0, server.requests()[0].find('\n')), "GET /a%20b%0D%0AX-Injected:%201 HTTP/1.1");
    EXPECT_EQ(server.requests()[0].find("\nX-Injected"), std::string::npos);
    // The host is not escaped; a line feed in it makes the name fail to resolve before anything is
    // sent.
    EXPECT_EQ(socketErrorOf([] { httpGet("http://host\nX: 1/"); }), SOCKETERROR_RESOLVE);
}

TEST(Http, ConnectionFailuresRaiseSocketErrors) {
    EXPECT_EQ(socketErrorOf([] { httpGet("http:///doc.xml"); }), SOCKETERROR_RESOLVE);
    // Takes a port the system has just handed out and releases it again at the end of the block,
    // so that nobody is listening when the client connects.
    int port;
    {
        Socket s;
        s.listen(0);
        port = s.localPort();
    }
    EXPECT_EQ(socketErrorOf([&] { httpCheckURL(bytes("http://127.0.0.1:" + std::to_string(port) + "/")); }),
              SOCKETERROR_CONNECT);
}

std::string reply200(const std::string& body) {
    // The length is taken from the body itself, so bodies with zero bytes are announced correctly.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int xmlErrorOf(const std::function<XMLNode*()>& load) {
    try {
        // A document that loads after all is freed here, and -1 then reports that no XMLError
        // came.
        delete load();
    } catch (const XMLError& e) {
        return e.code;
    }
    return -1;
}

TEST(HttpXml, DocumentByAddressWithRelativeInclude) {
    ReplyServer server({reply200("<main><xi:include href=\"part.xml#xpointer(/a/*)\"/></main>"),
                        reply200("<a><b/>t</a>")});
    std::unique_ptr<XMLNode> doc(XMLNode::fromURI(bytes(server.url("/docs/main.xml")), false, 0));
    // The pointer selects what is inside a, so the element b and the text t take the place of the
    // include, without a itself.
    EXPECT_EQ(dumpXml(*doc), "main[b \"t\"]");
    EXPECT_EQ(str(doc->text), "");  // a copy of the fetched document: its own text stays empty
    ASSERT_EQ(server.requests().size(), 2u);
    // The relative name is resolved against /docs/main.xml, and the part after # is not sent to
    // the server.
    EXPECT_EQ(server.requests()[1].substr(0, server.requests()[1].find('\n')), "GET /docs/part.xml HTTP/1.1");
}

TEST(HttpXml, AZeroByteDoesNotEndTheText) {
    // The explicit length 9 (4+1+4) is needed, since a std::string made from the bare literal
    // would end at the zero byte.
    ReplyServer server({reply200(std::string("<a/>\0<b/>", 9))});
    std::unique_ptr<XMLNode> doc(XMLNode::fromURI(bytes(server.url("/z.xml")), false, 0));
    EXPECT_NE(doc->getChild("b", "*", false), nullptr);  // a stream would have stopped at the zero byte
}

TEST(HttpXml, RepliesOtherThan200AreNotFound) {
    // The 404 body is broken XML on purpose: the error must be "not found" and not a parse error,
    // so the body is not parsed. The redirect is not followed, and the last reply announces 9
    // bytes but carries 4.
    for (const char* reply : {"HTTP/1.1 404 Not Found\nContent-Length: 3\n\n<a/", "HTTP/1.1 301 Moved\nLocation: /x\n\n",
                              "garbage", "HTTP/1.1 200 OK\nContent-Length: 9\n\n<a/>"}) {
        ReplyServer server({reply});
        EXPECT_EQ(xmlErrorOf([&] { return XMLNode::fromURI(bytes(server.url("/a.xml")), false, 0); }),
                  XMLERROR_DOCUMENTNOTFOUND)
            << reply;
    }
}

TEST(HttpXml, SyntaxErrorsAndSocketErrorsPassThrough) {
    ReplyServer server({reply200("<a>\n></a>")});
    EXPECT_EQ(xmlErrorOf([&] { return XMLNode::fromURI(bytes(server.url("/a.xml")), false, 0); }), XMLERROR_PARSE);
    // Connection failures stay SocketErrors and are not turned into XMLErrors, so callers have to
    // handle both types.
    EXPECT_EQ(socketErrorOf([] { delete XMLNode::fromURI("http:///a.xml", false, 0); }), SOCKETERROR_RESOLVE);
}

TEST(HttpXml, FormPost) {
    ReplyServer server({reply200("<ok n=\"1\"/>"), "HTTP/1.1 500 Error\n\n"});
    std::unique_ptr<XMLNode> doc(XMLNode::fromFormPost(bytes(server.url("/post")), {{"k", "v"}}, false, 0));
    EXPECT_EQ(dumpXml(*doc), "ok{n=1}");
    EXPECT_EQ(xmlErrorOf([&] { return XMLNode::fromFormPost(bytes(server.url("/post")), {}, false, 0); }),
              XMLERROR_DOCUMENTNOTFOUND);
    ASSERT_EQ(server.requests().size(), 2u);
    // The form body has to start right after the blank line that ends the headers.
    EXPECT_NE(server.requests()[0].find("\n\nk=v"), std::string::npos);
}

}  // namespace
