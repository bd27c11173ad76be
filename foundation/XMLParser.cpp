// The XML parser: one pass over the bytes of the text, a small state machine
// that appends nodes below the node it runs on. Runs of ordinary characters
// are copied in bulk; every other character goes through the rules one by one.
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "foundation/XMLNode.h"

namespace {

// Elements nest at most this deep. The tree is walked recursively by its
// readers, copies and destructor, so a deeper (broken or hostile) document is
// refused as a syntax error instead of exhausting the stack later.
const size_t maxElementDepth = 1024;

enum Open { OPEN_NONE, OPEN_START, OPEN_END, OPEN_PI, OPEN_COMMENT, OPEN_DOCTYPE };
enum Phase { PHASE_OUTSIDE, PHASE_NAME, PHASE_AFTER };

// Character classes of the bulk scans.
enum : uint8_t {
    NAME_CHAR = 1,     // digits, letters, ':' and '_'
    STOP_DATA = 2,     // may start markup in character data: < > / ? &
    STOP_CDATA = 4,    // ] <
    STOP_VALUE = 8,    // " < > /
    STOP_COMMENT = 16, // - <
    STOP_DOCTYPE = 32, // < > /
    STOP_ATTRIBUTE_NAME = 64  // < > / = and blanks
};

struct CharTable {
    uint8_t bits[256];
    CharTable() {
        std::memset(bits, 0, sizeof bits);
        for (int c = '0'; c <= '9'; ++c) bits[c] |= NAME_CHAR;
        for (int c = 'a'; c <= 'z'; ++c) bits[c] |= NAME_CHAR;
        for (int c = 'A'; c <= 'Z'; ++c) bits[c] |= NAME_CHAR;
        bits[(unsigned char)':'] |= NAME_CHAR;
        bits[(unsigned char)'_'] |= NAME_CHAR;
        for (char c : {'<', '>', '/', '?', '&'}) bits[(unsigned char)c] |= STOP_DATA;
        for (char c : {']', '<'}) bits[(unsigned char)c] |= STOP_CDATA;
        for (char c : {'"', '<', '>', '/'}) bits[(unsigned char)c] |= STOP_VALUE;
        for (char c : {'-', '<'}) bits[(unsigned char)c] |= STOP_COMMENT;
        for (char c : {'<', '>', '/'}) bits[(unsigned char)c] |= STOP_DOCTYPE;
        for (char c : {'<', '>', '/', '=', ' ', '\t', '\r', '\n'}) bits[(unsigned char)c] |= STOP_ATTRIBUTE_NAME;
    }
};
const CharTable table;

const XMLNode::Attributes& entityTable() {
    static const XMLNode::Attributes entities = {
        {"apos", "'"}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}};
    return entities;
}

// The replacement of one of the entities of the table, without a look-up.
const char* builtinEntity(const char* name, size_t length) {
    switch (length) {
    case 2:
        if (name[1] != 't') return nullptr;
        return name[0] == 'l' ? "<" : name[0] == 'g' ? ">" : nullptr;
    case 3: return std::memcmp(name, "amp", 3) == 0 ? "&" : nullptr;
    case 4: return std::memcmp(name, "apos", 4) == 0 ? "'" : std::memcmp(name, "quot", 4) == 0 ? "\"" : nullptr;
    default: return nullptr;
    }
}

bool isBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

class Parser {
public:
    Parser(XMLNode* root, const String& source, bool skipBlankText, int options, const String& baseURI)
        : s(source.data), n(source.length), zeroFree(!std::memchr(source.data, 0, source.length)),
          skipBlank(skipBlankText), keepAmpersand(options & 1), baseURI(baseURI), current(root) {
        texts.emplace_back();
    }

    // True when the text ended with an element or a construct still open.
    bool run() {
        try {
            loop();
        } catch (...) {
            flushTexts();
            throw;
        }
        const bool unfinished = depth > 0 || open != OPEN_NONE || inCData;
        flushTexts();
        return unfinished;
    }

private:
    const char* s;
    size_t n;
    bool zeroFree;  // no zero byte in the text, so none in what is gathered from it
    size_t pos = 0;
    int line = 1;
    size_t lineStart = 0;   // position after the last counted line feed
    size_t columnAdjust = 0; // characters of references beyond the one column they count
    bool skipBlank;
    bool keepAmpersand;
    const String& baseURI;

    Open open = OPEN_NONE;
    Phase phase = PHASE_OUTSIDE;
    bool inCData = false;
    bool inValue = false;
    std::string name, text, attributeName, attributeValue;
    XMLNode::Attributes pending;
    XMLNode* current;
    // Text gathered for each open element (index 0: the node parsed into);
    // handed to the element and its parent when the element closes.
    std::vector<std::string> texts;
    size_t depth = 0;

    XMLError error() const {
        return XMLError{XMLERROR_PARSE, line, (int32_t)(pos - lineStart - columnAdjust)};
    }
    // Gathered texts are cut at a zero byte, as their zero-terminated form would be.
    uint32_t untilZero(const std::string& t) const {
        if (zeroFree) return (uint32_t)t.size();
        const void* zero = std::memchr(t.data(), 0, t.size());
        return (uint32_t)(zero ? (const char*)zero - t.data() : t.size());
    }
    String toString(const std::string& t) const { return String(t.data(), untilZero(t)); }

    bool at(size_t p, const char* token, size_t len) const {
        return p + len <= n && std::memcmp(s + p, token, len) == 0;
    }
    void newline(size_t p) {
        ++line;
        lineStart = p + 1;
        columnAdjust = 0;
    }
    void consumeOne() {
        if (s[pos] == '\n') newline(pos);
        ++pos;
    }
    // Consumes the run of characters from pos that are not in the stop class;
    // returns its length.
    size_t scan(uint8_t stop) {
        size_t start = pos;
        while (pos < n) {
            unsigned char c = (unsigned char)s[pos];
            if (table.bits[c] & stop) break;
            if (c == '\n') newline(pos);
            ++pos;
        }
        return pos - start;
    }
    // Adds the run to `out`, or the single stop character when the run is empty.
    void gather(std::string& out, uint8_t stop) {
        size_t start = pos;
        if (scan(stop) == 0) {
            out += s[pos];
            consumeOne();
        } else {
            out.append(s + start, pos - start);
        }
    }

    void append(XMLNode* node) { current->children.push_back(node); }

    // A repeated name takes the later value.
    void addAttribute() {
        auto placed = pending.emplace(toString(attributeName), toString(attributeValue));
        if (!placed.second) placed.first->second = toString(attributeValue);
    }

    void flushTextNode() {
        if (text.empty() || (skipBlank && isBlank(text))) return;
        append(new XMLNode(XMLNODE_TEXT, "#text", 5, current, text.data(), untilZero(text)));
        texts[depth] += text;
    }

    void addElement(bool makeCurrent) {
        XMLNode* element = new XMLNode(XMLNODE_ELEMENT, name.data(), (uint32_t)name.size(), current, "", 0);
        element->attributes = std::move(pending);
        pending.clear();
        append(element);
        if (makeCurrent) {
            current = element;
            if (++depth == texts.size()) texts.emplace_back();
            texts[depth].clear();
        }
    }

    void closeElement() {
        std::string& own = texts[depth];
        if (!own.empty()) {
            if (current->text.empty()) current->text = toString(own);
            else current->text += own.c_str();
            texts[depth - 1] += own;
        }
        current = current->parent;
        --depth;
    }

    void flushTexts() {
        while (depth > 0) closeElement();
        if (!texts[0].empty()) {
            current->appendText(toString(texts[0]));
            texts[0].clear();
        }
    }

    void endMarkup() {
        text.clear();
        open = OPEN_NONE;
        phase = PHASE_OUTSIDE;
    }

    void loop();
    void reference();
};

void Parser::loop() {
    while (pos < n) {
        const char c = s[pos];
        const char next = pos + 1 < n ? s[pos + 1] : '\0';

        // 1. CDATA marker.
        if (c == '<' && at(pos, "<![CDATA[", 9)) {
            if (!inCData) {
                if (open != OPEN_NONE) throw error();
                inCData = true;
            }
            pos += 9;
            continue;
        }
        // 2. Inside a CDATA section.
        if (inCData) {
            if (c == ']' && at(pos, "]]>", 3)) {
                inCData = false;
                pos += 3;
            } else {
                gather(text, STOP_CDATA);
            }
            continue;
        }
        // 3. Start of markup.
        if (c == '<' && open != OPEN_COMMENT) {
            flushTextNode();
            name.clear();
            text.clear();
            pending.clear();
            if (next == '?') {
                open = OPEN_PI;
                pos += 2;
            } else if (next == '/') {
                open = OPEN_END;
                pos += 2;
            } else if (at(pos + 1, "!--", 3)) {
                open = OPEN_COMMENT;
                pos += 4;
            } else if (at(pos + 1, "!DOCTYPE", 8)) {
                open = OPEN_DOCTYPE;
                pos += 9;
            } else {
                open = OPEN_START;
                pos += 1;
            }
            phase = PHASE_NAME;
            continue;
        }
        // 4. Self-closing tag.
        if (c == '/' && next == '>' && open != OPEN_COMMENT) {
            if (open == OPEN_NONE || name.empty()) throw error();
            if (name == "xi:include")
                XMLNode::includeDocument(current, pending, baseURI);
            else
                addElement(false);
            endMarkup();
            pos += 2;
            continue;
        }
        // 5. End of a processing instruction.
        if (c == '?' && next == '>' && open == OPEN_PI) {
            if (name.empty()) throw error();
            append(new XMLNode(XMLNODE_PROCESSING, name.data(), (uint32_t)name.size(), current, text.data(),
                               untilZero(text)));
            endMarkup();
            pos += 2;
            continue;
        }
        // 6. '>'.
        if (c == '>') {
            if (open == OPEN_COMMENT) {
                text += c;
                ++pos;
                continue;
            }
            if (open != OPEN_DOCTYPE) {
                if (open == OPEN_NONE || name.empty()) throw error();
                if (open == OPEN_END) {
                    const String& started = current->qualifiedName;  // names hold no zero bytes
                    if (depth == 0 || started.length != name.size() ||
                        std::memcmp(started.data, name.data(), started.length) != 0)
                        throw error();
                    closeElement();
                } else {
                    if (depth >= maxElementDepth) throw error();
                    addElement(true);
                }
            }
            endMarkup();
            ++pos;
            continue;
        }
        // 7. Reading a name (and the bodies of comments and DOCTYPEs).
        if (phase == PHASE_NAME) {
            if (open == OPEN_COMMENT) {
                if (c == '-' && at(pos, "-->", 3)) {
                    append(new XMLNode(XMLNODE_COMMENT, "#comment", 8, current, text.data(), untilZero(text)));
                    endMarkup();
                    pos += 3;
                } else {
                    gather(text, STOP_COMMENT);
                }
            } else if (open == OPEN_DOCTYPE) {
                if (scan(STOP_DOCTYPE) == 0) consumeOne();
            } else if (table.bits[(unsigned char)c] & NAME_CHAR) {
                size_t start = pos;
                while (pos < n && (table.bits[(unsigned char)s[pos]] & NAME_CHAR)) ++pos;
                name.append(s + start, pos - start);
            } else {
                if (name.empty()) throw error();
                attributeName.clear();
                attributeValue.clear();
                phase = PHASE_AFTER;
                consumeOne();
            }
            continue;
        }
        // 8. Attributes of a start tag.
        if (open == OPEN_START) {
            if (inValue) {
                if (c == '"') {
                    addAttribute();
                    attributeName.clear();
                    attributeValue.clear();
                    inValue = false;
                    ++pos;
                } else {
                    gather(attributeValue, STOP_VALUE);
                }
            } else if (c == '=' && next == '"') {
                inValue = true;
                pos += 2;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                consumeOne();
            } else {
                // This character and the run up to the next one with a rule of its own.
                size_t start = pos++;
                while (pos < n && !(table.bits[(unsigned char)s[pos]] & STOP_ATTRIBUTE_NAME)) ++pos;
                attributeName.append(s + start, pos - start);
            }
            continue;
        }
        // 9. Character data, PI data, the rest of an end tag.
        if (c == '&' && !keepAmpersand) {
            reference();
        } else {
            gather(text, STOP_DATA);
        }
    }
}

void Parser::reference() {
    const char* semicolon = (const char*)std::memchr(s + pos + 1, ';', n - pos - 1);
    if (!semicolon) throw error();
    size_t end = (size_t)(semicolon - s);
    const char* known = zeroFree ? builtinEntity(s + pos + 1, end - pos - 1) : nullptr;
    if (known) {
        text += known;
    } else {
        std::string refName(s + pos + 1, end - pos - 1);
        String replacement = XMLNode::resolveEntity(String(refName.c_str()), entityTable());
        text += replacement.data;  // up to its first zero byte
    }
    columnAdjust += end - pos;  // the whole reference counts as one column
    pos = end + 1;
}

}  // namespace

String XMLNode::resolveEntity(const String& name, const Attributes& entities) {
    auto it = entities.find(name);
    if (it != entities.end()) return it->second;
    if (name.data[0] == '#') {
        unsigned long value = name.data[1] == 'x' ? std::strtoul(name.data + 2, nullptr, 16)
                                                  : std::strtoul(name.data + 1, nullptr, 10);
        String out;
        if (value & 0xFF) out += (char)(value & 0xFF);
        return out;
    }
    return name;
}

void XMLNode::parse(const String& source, bool skipBlankText, int options, const String& baseURI) {
    parseUnfinished(source, skipBlankText, options, baseURI);
}

bool XMLNode::parseUnfinished(const String& source, bool skipBlankText, int options, const String& baseURI) {
    Parser parser(this, source, skipBlankText, options, baseURI);
    return parser.run();
}
