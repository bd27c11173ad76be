#pragma once
// One node of an XML document: the document itself, an element, a run of
// text, a comment or a processing instruction. A node owns its children.
#include <cstdint>
#include <map>
#include <vector>
#include "foundation/BlockPool.h"
#include "foundation/String.h"
#include "foundation/XMLError.h"

class Stream;

enum {
    XMLNODE_DOCUMENT = 0,
    XMLNODE_ELEMENT = 1,
    XMLNODE_TEXT = 2,
    XMLNODE_COMMENT = 3,
    XMLNODE_PROCESSING = 4
};

class XMLNode {
public:
    // An ordered map by name (strcmp order); its entries come from a pool.
    typedef std::map<String, String, std::less<String>, PoolAllocator<std::pair<const String, String>>> Attributes;

    String qualifiedName;  // as written; "#root", "#text", "#comment", or a PI target
    String prefix;         // before the first ':'; "" without one
    String localName;      // after the first ':'; the whole name without one
    int32_t type;
    String text;           // element/document: all text of the subtree
    XMLNode* parent;       // not owned
    std::vector<XMLNode*> children;  // owned, in document order
    Attributes attributes;

    XMLNode(int type, const String& qualifiedName, XMLNode* parent);
    XMLNode(int type, const String& qualifiedName, XMLNode* parent, const char* text);  // with a text
    XMLNode(int type, const char* qualifiedName, XMLNode* parent, const char* text);
    XMLNode(int type, const char* qualifiedName, uint32_t nameLength, XMLNode* parent, const char* text,
            uint32_t textLength);  // names and texts of exactly these lengths
    XMLNode();                                         // an empty document
    XMLNode(const XMLNode& source, XMLNode* parent);   // deep copy under a new parent
    XMLNode(const XMLNode& source);                    // a new document with copies of source's children
    XMLNode& operator=(const XMLNode&) = delete;
    ~XMLNode();

    // Look-ups. "*" as localName or prefix matches any value.
    XMLNode* getChild(const String& localName, const String& prefix, bool recursive) const;
    std::vector<XMLNode*> getChildren(const String& localName, const String& prefix, bool recursive) const;
    String getChildText(const String& localName, const String& prefix, bool recursive) const;
    const String& getAttribute(const String& name) const;
    XMLNode* findChild(const String& localName, const String& prefix) const;
    XMLNode* findDescendant(const String& localName, const String& prefix) const;
    String findDescendantText(const String& localName, const String& prefix) const;
    bool matches(const String& localName, const String& prefix) const;

    // Changes.
    void appendText(const String& s);
    void appendCopy(const XMLNode* source);
    XMLNode& setChildren(const XMLNode& source);

    // Parser: appends the nodes of `text` to this document. Throws XMLError.
    void parse(const String& text, bool skipBlankText, int options, const String& baseURI);
    // The same; true when the text ended inside an element, tag, comment or
    // CDATA section that was still open.
    bool parseUnfinished(const String& text, bool skipBlankText, int options, const String& baseURI);
    static String resolveEntity(const String& name, const Attributes& entities);
    // Runs a self-closing "xi:include" found while parsing into `node`.
    static void includeDocument(XMLNode* node, const Attributes& attributes, const String& baseURI);

    // Loaders: each returns a new document owned by the caller, or throws XMLError.
    static XMLNode* fromText(const String& text, bool skipBlankText, int options);
    // `name` is what messages call the document; empty: the file stream's name.
    static XMLNode* fromStream(Stream& stream, bool skipBlankText, int options, const String& baseURI,
                               const String& name = String());
    static XMLNode* fromFile(const String& path, bool skipBlankText, int options);
    static XMLNode* fromURI(const String& uri, bool skipBlankText, int options);
    static XMLNode* fromFormPost(const String& url, const std::map<String, String>& fields,
                                 bool skipBlankText, int options);

    // Writer: the children of `node` (of this node when null) as text. Bit 0 of
    // options writes text unescaped; a negative indent gives the compact form.
    static String escapeChar(char c);
    String writeCompact(const XMLNode* node, int options) const;
    String writeIndented(const XMLNode* node, int16_t indent, int options) const;
    void write(Stream& stream, const XMLNode* node, int16_t indent, int options) const;
    void save(const String& path, const XMLNode* node, int16_t indent, int options) const;  // StreamError

    // The one empty string returned for missing attributes.
    static const String& emptyString();

    // Nodes are allocated from a pool (see BlockPool.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    XMLNode(int type, const char* name, uint32_t nameLength, const char* colon, XMLNode* parent, const char* text,
            uint32_t textLength);
    void collectDescendants(const String& localName, const String& prefix, std::vector<XMLNode*>& out) const;
    const String* searchText(const String& localName, const String& prefix, bool recursive) const;
};
