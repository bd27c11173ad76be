// Writing XML trees back to text: the compact and the indented form.
#include <cstdio>
#include <string>

#include "foundation/FileStream.h"
#include "foundation/XMLNode.h"

namespace {

// Allocates a String of the final length filled with spaces, then copies the bytes over them.
String toString(const std::string& bytes) {
    // Built by length: a text may hold zero bytes.
    String result = String::repeat(' ', (unsigned)bytes.size());
    if (!bytes.empty()) std::memcpy(result.data, bytes.data(), bytes.size());
    return result;
}

// Appends one character in a form that character data can hold. Five markup characters become
// named entities, the other bytes below 128 go out unchanged, control characters included, and the
// rest become decimal references.
void appendEscaped(std::string& out, char c) {
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '\'': out += "&apos;"; return;
    case '"': out += "&quot;"; return;
    default: break;
    }
    // Plain char may be signed: 0xE9 would then be -23 and fail the test below. As an unsigned
    // byte it is 233 and comes out as &#233;, one reference for each byte.
    unsigned char byte = (unsigned char)c;
    if (byte >= 128) {
        // The longest result, &#255;, takes six characters and the closing zero, so it fits.
        char number[8];
        std::snprintf(number, sizeof number, "&#%d;", (int)byte);
        out += number;
    } else {
        out += c;
    }
}

// With bit 0 of options set the text is copied as it stands, markup characters included. Otherwise
// it is escaped byte by byte, so a<b becomes a&lt;b.
void appendText(std::string& out, const String& text, int options) {
    if (options & 1) {
        out.append(text.data, text.length);
        return;
    }
    for (uint32_t i = 0; i < text.length; ++i) appendEscaped(out, text.data[i]);
}

// '<', the name and the attributes, without the closing '>' or "/>".
void appendOpenTag(std::string& out, const XMLNode& element) {
    out += '<';
    out.append(element.qualifiedName.data, element.qualifiedName.length);
    for (const auto& attribute : element.attributes) {
        out += ' ';
        out.append(attribute.first.data, attribute.first.length);
        out += "=\"";
        out.append(attribute.second.data, attribute.second.length);
        out += '"';
    }
}

void appendCloseTag(std::string& out, const XMLNode& element) {
    out += "</";
    out.append(element.qualifiedName.data, element.qualifiedName.length);
    out += '>';
}

void appendComment(std::string& out, const XMLNode& node) {
    out += "<!--";
    out.append(node.text.data, node.text.length);
    out += "-->";
}

void appendInstruction(std::string& out, const XMLNode& node) {
    out += "<?";
    out.append(node.qualifiedName.data, node.qualifiedName.length);
    out += ' ';
    out.append(node.text.data, node.text.length);
    out += "?>";
}

// Writes what is inside parent, not parent's own tag, and calls itself for child elements. No
// white space is added between nodes, and node types without a case are skipped.
void writeCompactChildren(std::string& out, const XMLNode& parent, int options) {
    for (const XMLNode* child : parent.children) {
        switch (child->type) {
        case XMLNODE_ELEMENT:
            appendOpenTag(out, *child);
            if (child->children.empty()) {
                out += "/>";
            } else {
                out += '>';
                writeCompactChildren(out, *child, options);
                appendCloseTag(out, *child);
            }
            break;
        case XMLNODE_TEXT: appendText(out, child->text, options); break;
        case XMLNODE_COMMENT: appendComment(out, *child); break;
        case XMLNODE_PROCESSING: appendInstruction(out, *child); break;
        default: break;
        }
    }
}

// Same walk as the compact form, but element tags and texts stand on lines of their own. The
// indent is one space per level: starting at 0, an element's text gets 1 space and a grandchild's
// text 2. Those spaces and line breaks are character data to an XML reader, so text does not come
// back byte for byte. A negative indent must not get here, as the cast to size_t would make it
// huge.
void writeIndentedChildren(std::string& out, const XMLNode& parent, int indent, int options) {
    for (const XMLNode* child : parent.children) {
        switch (child->type) {
        case XMLNODE_ELEMENT:
            out.append((size_t)indent, ' ');
            appendOpenTag(out, *child);
            if (child->children.empty()) {
                out += "/>\r\n";
            } else {
                out += ">\r\n";
                writeIndentedChildren(out, *child, indent + 1, options);
                out.append((size_t)indent, ' ');
                appendCloseTag(out, *child);
                out += "\r\n";
            }
            break;
        case XMLNODE_TEXT:
            // Without this an empty text would leave a line of nothing but spaces.
            if (child->text.length == 0) break;
            out.append((size_t)indent, ' ');
            appendText(out, child->text, options);
            out += "\r\n";
            break;
        case XMLNODE_COMMENT:
            out.append((size_t)indent, ' ');
            appendComment(out, *child);
            break;
        case XMLNODE_PROCESSING:
            out.append((size_t)indent, ' ');
            appendInstruction(out, *child);
            break;
        default: break;
        }
    }
}

} // namespace

String XMLNode::escapeChar(char c) {
    std::string out;
    appendEscaped(out, c);
    return toString(out);
}

// A null node means this one. The node chosen is only the container: to get an element with its
// own tag, pass its parent.
String XMLNode::writeCompact(const XMLNode* node, int options) const {
    std::string out;
    writeCompactChildren(out, node ? *node : *this, options);
    return toString(out);
}

String XMLNode::writeIndented(const XMLNode* node, int16_t indent, int options) const {
    // A negative indent selects the compact form, which also keeps it away from the casts in
    // writeIndentedChildren.
    if (indent < 0) return writeCompact(node, options);
    std::string out;
    writeIndentedChildren(out, node ? *node : *this, indent, options);
    return toString(out);
}

// The length is passed on, so zero bytes in the text do not cut the output short.
void XMLNode::write(Stream& stream, const XMLNode* node, int16_t indent, int options) const {
    String text = writeIndented(node, indent, options);
    stream.write(text.data, 1, text.length);
}

// The file is opened before write() builds the text.
void XMLNode::save(const String& path, const XMLNode* node, int16_t indent, int options) const {
    FileStream file(path, 2);
    write(file, node, indent, options);
    file.close();
}
