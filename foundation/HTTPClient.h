#pragma once
// A minimal blocking HTTP/1.1 client: one request per connection, bodies of
// an announced length only. Connection failures raise SocketError (2 host not
// resolved, 3 refused).
#include <map>

#include "foundation/HTTPResponse.h"
#include "foundation/Socket.h"

// Parts of an "http://" address (scheme matched ignoring case); other schemes
// give "", 0 and "/".
String urlHost(const String& url);
unsigned urlPort(const String& url);
String urlPath(const String& url);

HTTPResponse httpGet(const String& url);
HTTPResponse httpGetHeaders(const String& url);  // HEAD: no body
HTTPResponse httpPost(const String& url, const String& body);
// Posts the fields as "a=1&b=2" in name order, unescaped.
HTTPResponse httpPostForm(const String& url, const std::map<String, String>& fields);
// 0 for 2xx, 1 for 3xx, 2 for 4xx, 3 for 5xx, 4 when no status was read, 5 else.
int httpCheckURL(const String& url);

// Reads a reply from the socket. Bodies above httpMaxBodyLength, a
// content-length that is not a plain decimal number, headers above
// httpMaxHeaderBytes or a body cut short give status 0 and no body.
HTTPResponse readHTTPResponse(Socket& socket, bool readBody);

const int httpMaxBodyLength = 64 * 1024 * 1024;
const int httpMaxHeaderBytes = 64 * 1024;

// How long a request waits for the next bytes of the reply before it gives up
// (status 0). The default is 30 s; 0 waits without limit.
void setHTTPTimeout(int milliseconds);
