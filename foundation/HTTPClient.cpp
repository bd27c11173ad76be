/*
 * Sends one request over a fresh socket and reads the reply. The GET, HEAD and POST functions
 * build the request text and pass it to request, which connects, sets the timeout, sends the text
 * and hands the socket to readHTTPResponse. httpPostForm goes through httpPost, and httpCheckURL
 * through httpGetHeaders. The timeout is the state that requests share; it is atomic, so another
 * thread may change it, and a request picks it up after connecting.
 */
#include "foundation/HTTPClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> timeoutMilliseconds{30000};

bool isHttp(const String& url) {
    // Makes sure that the seven bytes compared below exist. pathStart and portColon skip the same
    // bytes unchecked, so their callers test isHttp first.
    if (url.length < 7) return false;
    const char* scheme = "http://";
    for (int i = 0; i < 7; ++i)
        if (std::tolower((unsigned char)url.data[i]) != scheme[i]) return false;
    return true;
}

// The first '/' at or after byte 7, or -1.
int pathStart(const String& url) {
    const char* slash = std::strchr(url.data + 7, '/');
    return slash ? (int)(slash - url.data) : -1;
}

// A ':' at or after byte 7 and before `end`, or -1.
int portColon(const String& url, int end) {
    for (int i = 7; i < end; ++i)
        if (url.data[i] == ':') return i;
    return -1;
}

bool isControlOrBlank(unsigned char c) { return c <= 0x20 || c == 0x7F; }

String fromBytes(const std::string& bytes) {
    // The result is sized first and then overwritten by count, so a zero byte does not end the
    // copy.
    String result = String::repeat(' ', (unsigned)bytes.size());
    if (!bytes.empty()) std::memcpy(result.data, bytes.data(), bytes.size());
    return result;
}

// Line breaks and other control bytes of an address must not reach the
// request as they are: they would end the request line and add headers.
String requestPath(const String& url) {
    String path = urlPath(url);
    std::string out;
    for (uint32_t i = 0; i < path.length; ++i) {
        unsigned char c = (unsigned char)path.data[i];
        if (isControlOrBlank(c)) {
            // Room for '%', two hex digits and the closing zero: a space becomes %20 and a line
            // feed %0A.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += (char)c;
        }
    }
    return fromBytes(out);
}

String trimmed(const std::string& s) {
    size_t begin = 0, end = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && blank(s[begin])) ++begin;
    while (end > begin && blank(s[end - 1])) --end;
    return fromBytes(s.substr(begin, end - begin));
}

// The status: the number between the first and the second space.
int parseStatus(const std::string& line) {
    // "HTTP/1.1 404 Not Found" gives 404; a line without a space, or without digits after it,
    // gives 0.
    size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    std::string number = line.substr(space + 1);
    size_t second = number.find(' ');
    if (second != std::string::npos) number.resize(second);
    return (int)(unsigned)std::strtoul(number.c_str(), nullptr, 10);
}

// A plain decimal number of at most httpMaxBodyLength, or -1.
int parseLength(const String& value) {
    // Ten digits reach at most 9999999999, which fits in n, so the sum cannot overflow before it
    // is compared with the limit.
    if (value.length == 0 || value.length > 10) return -1;
    long long n = 0;
    for (uint32_t i = 0; i < value.length; ++i) {
        if (value.data[i] < '0' || value.data[i] > '9') return -1;
        n = n * 10 + (value.data[i] - '0');
    }
    return n <= httpMaxBodyLength ? (int)n : -1;
}

// Headers read so far stay in the response; status 0 is what marks it as refused.
void refuse(HTTPResponse& response) {
    response.status = 0;
    response.contentLength = 0;
    response.body.clear();
}

HTTPResponse request(const String& url, const String& text, bool readBody) {
    String host = urlHost(url);
    // The host goes into the Host line unescaped, so a line break in it would add a header. It is
    // refused before a socket is opened.
    for (uint32_t i = 0; i < host.length; ++i)
        if (isControlOrBlank((unsigned char)host.data[i])) throw SocketError{SOCKETERROR_RESOLVE};
    Socket socket;
    socket.connect(host, (int)urlPort(url));
    socket.setReceiveTimeout(timeoutMilliseconds);
    socket.send(text, 0);
    return readHTTPResponse(socket, readBody);
}

// Ends after the last common header without the empty line, so that httpPost can add its own; each
// caller must supply that line.
String headerLines(const String& url, const char* method) {
    return String(method) + " " + requestPath(url) + " HTTP/1.1\nHost: " + urlHost(url) +
           "\nConnection: close\nAccept: text/xml\n";
}

}  // namespace

String urlHost(const String& url) {
    if (!isHttp(url)) return String();
    int slash = pathStart(url);
    if (slash < 0) return url.substr(7);
    int colon = portColon(url, slash);
    int end = colon >= 0 ? colon : slash;
    return url.substr(7, (unsigned)(end - 7));
}

unsigned urlPort(const String& url) {
    if (!isHttp(url)) return 0;
    int slash = pathStart(url);
    if (slash < 0) return 80;
    int colon = portColon(url, slash);
    if (colon < 0) return 80;
    return (unsigned)std::strtoul(url.data + colon + 1, nullptr, 10);
}

String urlPath(const String& url) {
    if (!isHttp(url)) return String("/");
    int slash = pathStart(url);
    return slash < 0 ? String("/") : url.substr((unsigned)slash);
}

HTTPResponse httpGet(const String& url) { return request(url, headerLines(url, "GET") + "\n", true); }

HTTPResponse httpGetHeaders(const String& url) { return request(url, headerLines(url, "HEAD") + "\n", false); }

HTTPResponse httpPost(const String& url, const String& body) {
    // The length counts the bytes of the body alone; the second line break is the empty line that
    // ends the headers.
    String text = headerLines(url, "POST") + "Content-type: application/x-www-form-urlencoded\nContent-length: " +
                  String::format("%d", (int)body.length) + "\n\n" + body;
    return request(url, text, true);
}

HTTPResponse httpPostForm(const String& url, const std::map<String, String>& fields) {
    String body;
    bool first = true;
    for (const auto& field : fields) {
        if (!first) body += "&";
        body += field.first;
        body += "=";
        body += field.second;
        first = false;
    }
    return httpPost(url, body);
}

int httpCheckURL(const String& url) {
    // HEAD avoids fetching a body. A SocketError from the connection passes through to the caller
    // and does not become 4.
    int status = httpGetHeaders(url).status;
    if (status >= 200 && status <= 299) return 0;
    if (status >= 300 && status <= 399) return 1;
    if (status >= 400 && status <= 499) return 2;
    if (status >= 500 && status <= 599) return 3;
    if (status == 0) return 4;
    return 5;
}

HTTPResponse readHTTPResponse(Socket& socket, bool readBody) {
    HTTPResponse response;
    enum { STATUS, NAME, VALUE } mode = STATUS;
    std::string statusLine, name, value;
    int headerBytes = 0;
    for (;;) {
        char c;
        // Headers are taken one byte at a time, so no byte of the body is consumed before the body
        // loop. An end or timeout here leaves the loop with what was read so far.
        if (socket.receive(&c, 1, 0) < 1) break;
        if (++headerBytes > httpMaxHeaderBytes) {
            refuse(response);
            return response;
        }
        // Dropping every '\r' lets lines end in "\r\n" or in '\n' alone.
        if (c == '\r') continue;
        if (c == ':' && mode == NAME) {
            mode = VALUE;
            continue;
        }
        if (c != '\n') {
            (mode == STATUS ? statusLine : mode == NAME ? name : value) += c;
            continue;
        }
        if (mode == STATUS) {
            response.status = parseStatus(statusLine);
            mode = NAME;
            continue;
        }
        if (name.empty()) break;  // the empty line after the headers
        std::string lower = name;
        for (char& b : lower) b = (char)std::tolower((unsigned char)b);
        // Names are stored in lower case, so the lookup of content-length works however the server
        // spells it. A repeated header keeps its last value.
        response.headers[fromBytes(lower)] = trimmed(value);
        name.clear();
        value.clear();
        mode = NAME;
    }
    // A reply to HEAD may announce a length though no body follows, and reading on would wait for
    // it in vain.
    if (!readBody) return response;

    auto found = response.headers.find("content-length");
    // Without an announced length the status and headers are kept and the body stays empty.
    if (found == response.headers.end()) return response;
    int length = parseLength(found->second);
    if (length < 0) {
        refuse(response);
        return response;
    }
    response.contentLength = length;
    // The buffer grows with what arrives, so a large announced length costs
    // nothing until the bytes are there.
    const int chunk = 64 * 1024;
    while ((int)response.body.size() < length) {
        size_t have = response.body.size();
        // A length of 100000 asks for 65536 bytes first and, if they all arrive, for 34464 next.
        int want = std::min(chunk, length - (int)have);
        response.body.resize(have + (size_t)want);
        int got = socket.receive(response.body.data() + have, want, 0);
        if (got < 1) {
            refuse(response);  // cut short: the body is not whole
            return response;
        }
        // receive may bring fewer bytes than asked; cutting off the unfilled tail keeps
        // body.size() equal to the bytes received, which the loop counts by.
        response.body.resize(have + (size_t)got);
    }
    return response;
}

void setHTTPTimeout(int milliseconds) { timeoutMilliseconds = milliseconds < 0 ? 0 : milliseconds; }
