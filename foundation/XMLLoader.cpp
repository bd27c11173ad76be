// Loading whole documents (from text, streams, files and addresses) and the
// "xi:include" step of the parser.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/HTTPClient.h"
#include "foundation/ReportOnce.h"
#include "foundation/XMLNode.h"

namespace {

// Includes nest at most this deep; a document that includes itself, directly
// or through others, fails instead of recursing without end.
const int maxIncludeDepth = 16;
thread_local int includeDepth = 0;

struct IncludeLevel {
    IncludeLevel() { ++includeDepth; }
    ~IncludeLevel() { --includeDepth; }
};

XMLError notFound() { return XMLError{XMLERROR_DOCUMENTNOTFOUND, 0, 0}; }

// The contentLength bytes of a reply's body as text; zero bytes are kept.
String httpBodyText(const HTTPResponse& response) {
    String text = String::repeat(' ', (unsigned)response.body.size());
    if (!response.body.empty()) std::memcpy(text.data, response.body.data(), response.body.size());
    return text;
}

// A document that ends inside an open element was cut short: what came
// before is kept, and the document is named once per run. One without a
// name cannot be told from another, so it is reported each time.
void parseDocument(XMLNode& document, const String& text, bool skipBlankText, int options, const String& baseURI,
                   const String& name) {
    if (!document.parseUnfinished(text, skipBlankText, options, baseURI)) return;
    const String shown = !name.empty() ? name : baseURI;
    const char* what = "ended inside an open element: it is cut short, only the part before the cut was read";
    if (!shown.empty()) {
        reportOnce("%s %s", shown.c_str(), what);
    } else {
        std::printf("An XML document without a name %s\n", what);
        std::fflush(stdout);
    }
}

// What messages call the document read from the stream.
String streamName(Stream& stream) {
    const FileStream* file = dynamic_cast<const FileStream*>(&stream);
    if (!file) return String();
    return file->name.empty() ? file->path : file->name;
}

int lastIndexOf(const String& s, char c) {
    const char* found = std::strrchr(s.data, c);
    return found ? (int)(found - s.data) : -1;
}

}  // namespace

XMLNode* XMLNode::fromText(const String& text, bool skipBlankText, int options) {
    std::unique_ptr<XMLNode> document(new XMLNode());
    document->parse(text, skipBlankText, options, String());
    return document.release();
}

XMLNode* XMLNode::fromStream(Stream& stream, bool skipBlankText, int options, const String& baseURI,
                             const String& name) {
    // The rest of the stream from its current position; the text ends at the first zero byte.
    int remaining = stream.size() - stream.tell();
    if (remaining < 0) remaining = 0;
    std::vector<char> buffer((size_t)remaining + 1, '\0');
    unsigned got = remaining > 0 ? stream.read(buffer.data(), 1, (unsigned)remaining) : 0;
    if (got > (unsigned)remaining) got = (unsigned)remaining;
    buffer[got] = '\0';
    String text(buffer.data());
    std::unique_ptr<XMLNode> document(new XMLNode());
    parseDocument(*document, text, skipBlankText, options, baseURI, name.empty() ? streamName(stream) : name);
    return document.release();
}

XMLNode* XMLNode::fromFile(const String& path, bool skipBlankText, int options) {
    std::unique_ptr<FileStream> file;
    try {
        file.reset(new FileStream(path, 1));
    } catch (const StreamError&) {
        throw notFound();
    }
    try {
        return fromStream(*file, skipBlankText, options, "file://" + path);
    } catch (const StreamError&) {
        throw notFound();
    }
}

XMLNode* XMLNode::fromURI(const String& uri, bool skipBlankText, int options) {
    const char* colon = std::strchr(uri.data, ':');
    String scheme = colon ? uri.substr(0, (unsigned)(colon - uri.data)) : uri;
    if (scheme == "file") return fromFile(uri.substr(7), skipBlankText, options);
    if (scheme == "http") {
        // The body is the text, zero bytes included; the result holds copies of
        // the fetched document's nodes. SocketError passes through.
        HTTPResponse response = httpGet(uri);
        if (response.status != 200) throw notFound();
        std::unique_ptr<XMLNode> fetched(new XMLNode());
        parseDocument(*fetched, httpBodyText(response), skipBlankText, options, uri, uri);
        return new XMLNode(*fetched);
    }
    throw notFound();
}

XMLNode* XMLNode::fromFormPost(const String& url, const std::map<String, String>& fields, bool skipBlankText,
                               int options) {
    HTTPResponse response = httpPostForm(url, fields);
    if (response.status != 200) throw notFound();
    std::unique_ptr<XMLNode> document(new XMLNode());
    parseDocument(*document, httpBodyText(response), skipBlankText, options, url, url);
    return document.release();
}

void XMLNode::includeDocument(XMLNode* node, const Attributes& attributes, const String& baseURI) {
    String href;
    auto it = attributes.find("href");
    if (it != attributes.end()) href = it->second;

    // "#xpointer(/path)": the path between "#xpointer(/" and the closing parenthesis.
    String path;
    const char* pointer = href.length > 8 ? std::strstr(href.data, "#xpointer") : nullptr;
    if (pointer) {
        int i = (int)(pointer - href.data);
        int count = (int)href.length - 12 - i;
        path = href.substr((unsigned)(i + 11), count < 0 ? 0xFFFFFFFFu : (unsigned)count);
        href = href.substr(0, (unsigned)i);
    }

    String address;
    if (href.length > 2 && std::strstr(href.data, "://")) {
        address = href;
    } else {
        String folder = baseURI;
        if (std::strchr(baseURI.data, '/')) {
            int cut = std::max(lastIndexOf(baseURI, '/'), lastIndexOf(baseURI, '\\'));
            folder = baseURI.substr(0, (unsigned)cut);
        }
        address = folder + "/" + href;
    }

    if (includeDepth >= maxIncludeDepth) throw notFound();
    std::unique_ptr<XMLNode> included;
    {
        IncludeLevel level;
        included.reset(fromURI(address, false, 0));
    }

    // The first step names the included document's top node; then each "*"
    // copies the children of the node reached, and a name moves down to it.
    // Without a path nothing is copied.
    std::vector<String> steps = path.split('/');
    if (steps.empty()) return;
    XMLNode* at = included->findChild(steps[0], "*");
    for (size_t k = 1; k < steps.size() && at; ++k) {
        if (steps[k] == "*") {
            for (const XMLNode* child : at->children) node->appendCopy(child);
        } else {
            at = at->findChild(steps[k], "*");
        }
    }
}
