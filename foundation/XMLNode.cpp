/*
 * Builds, copies, searches and frees a tree of XML nodes. Constructors split the name at its first
 * colon once, and look-ups then compare the stored halves through matches. A parent deletes its
 * children, so the node pointers that look-ups return belong to the tree and end with it. Copies
 * make new nodes all the way down, so no node gets two owners.
 */
#include "foundation/XMLNode.h"

#include <cstring>

const String& XMLNode::emptyString() {
    static const String empty;
    return empty;
}

namespace {

// The parts of a qualified name before and after its first ':'.
String prefixOf(const String& name) {
    const char* colon = std::strchr(name.data, ':');
    return colon ? String(name.data, (uint32_t)(colon - name.data)) : String();
}

// "a:b:c" gives the prefix "a" and the local name "b:c", since later colons stay in the local
// name.
String localNameOf(const String& name) {
    const char* colon = std::strchr(name.data, ':');
    return colon ? String(colon + 1) : String(name.data, name.length);
}

}  // namespace

void* XMLNode::operator new(size_t size) {
    // An object of another size, such as one of a derived class, does not fit the pool's blocks
    // and goes to the general heap. operator delete repeats the size test so that a block returns
    // to where it came from.
    return size == sizeof(XMLNode) ? BlockPool<sizeof(XMLNode)>::take() : ::operator new(size);
}

void XMLNode::operator delete(void* block, size_t size) {
    if (!block) return;
    if (size == sizeof(XMLNode)) BlockPool<sizeof(XMLNode)>::give(block);
    else ::operator delete(block);
}

XMLNode::XMLNode(int type_, const char* name, uint32_t nameLength, XMLNode* parent_, const char* text_,
                 uint32_t textLength)
    : XMLNode(type_, name, nameLength, static_cast<const char*>(std::memchr(name, ':', nameLength)), parent_, text_,
              textLength) {}

// For "xi:include" with length 10 the colon sits at 2, so the prefix takes 2 characters and the
// local name 10 - 2 - 1 = 7. The name needs no terminating zero.
XMLNode::XMLNode(int type_, const char* name, uint32_t nameLength, const char* colon, XMLNode* parent_,
                 const char* text_, uint32_t textLength)
    : qualifiedName(name, nameLength), prefix(name, colon ? (uint32_t)(colon - name) : 0),
      localName(colon ? colon + 1 : name, colon ? (uint32_t)(name + nameLength - colon - 1) : nameLength),
      type(type_), text(text_, textLength), parent(parent_) {}

XMLNode::XMLNode(int type_, const String& name, XMLNode* parent_)
    : qualifiedName(name), prefix(prefixOf(name)), localName(localNameOf(name)), type(type_), parent(parent_) {}

// qualifiedName is declared first in the class and so is built first, which lets the two halves
// read it here.
XMLNode::XMLNode(int type_, const char* name, XMLNode* parent_, const char* text_)
    : qualifiedName(name), prefix(prefixOf(qualifiedName)), localName(localNameOf(qualifiedName)), type(type_),
      text(text_), parent(parent_) {}

XMLNode::XMLNode(int type_, const String& name, XMLNode* parent_, const char* text_)
    : qualifiedName(name), prefix(prefixOf(name)), localName(localNameOf(name)), type(type_), text(text_),
      parent(parent_) {}

XMLNode::XMLNode() : qualifiedName("#root"), localName("#root"), type(XMLNODE_DOCUMENT), parent(nullptr) {}

XMLNode::XMLNode(const XMLNode& source, XMLNode* parent_)
    : qualifiedName(source.qualifiedName), prefix(source.prefix), localName(source.localName),
      type(source.type), text(source.text), parent(parent_), attributes(source.attributes) {
    children.reserve(source.children.size());
    for (const XMLNode* child : source.children) children.push_back(new XMLNode(*child, this));
}

// Only the children come from source; name, type, text and attributes stay those of an empty
// document.
XMLNode::XMLNode(const XMLNode& source) : XMLNode() {
    children.reserve(source.children.size());
    for (const XMLNode* child : source.children) children.push_back(new XMLNode(*child, this));
}

XMLNode::~XMLNode() {
    // Freeing is bound by memory reads: the next siblings are fetched early.
    const size_t count = children.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 < count) {
            const char* next = reinterpret_cast<const char*>(children[i + 2]);
            for (size_t offset = 0; offset < sizeof(XMLNode); offset += 64) __builtin_prefetch(next + offset);
        }
        delete children[i];
    }
}

// The type is not checked, so "*" also finds text and comment nodes. An empty pre is no wildcard:
// it fits only an empty prefix.
bool XMLNode::matches(const String& local, const String& pre) const {
    return (local == "*" || localName == local) && (pre == "*" || prefix == pre);
}

XMLNode* XMLNode::findChild(const String& local, const String& pre) const {
    for (XMLNode* child : children)
        if (child->matches(local, pre)) return child;
    return nullptr;
}

// Depth first: a child is tested before its own subtree, and that before the next sibling, so the
// first match in document order wins.
XMLNode* XMLNode::findDescendant(const String& local, const String& pre) const {
    for (XMLNode* child : children) {
        if (child->matches(local, pre)) return child;
        if (XMLNode* found = child->findDescendant(local, pre)) return found;
    }
    return nullptr;
}

XMLNode* XMLNode::getChild(const String& local, const String& pre, bool recursive) const {
    return recursive ? findDescendant(local, pre) : findChild(local, pre);
}

void XMLNode::collectDescendants(const String& local, const String& pre, std::vector<XMLNode*>& out) const {
    for (XMLNode* child : children) {
        // A match is still searched below, so nested matches are listed too, after the one around
        // them.
        if (child->matches(local, pre)) out.push_back(child);
        child->collectDescendants(local, pre, out);
    }
}

std::vector<XMLNode*> XMLNode::getChildren(const String& local, const String& pre, bool recursive) const {
    std::vector<XMLNode*> out;
    if (recursive) {
        collectDescendants(local, pre, out);
    } else {
        for (XMLNode* child : children)
            if (child->matches(local, pre)) out.push_back(child);
    }
    return out;
}

// A matching child ends the search of its sibling list, even with an empty
// text; an empty result from a subtree lets the search go on.
const String* XMLNode::searchText(const String& local, const String& pre, bool recursive) const {
    for (const XMLNode* child : children) {
        if (child->matches(local, pre)) return &child->text;
        if (recursive) {
            // If a holds an empty t and its next sibling b holds a t with "x", the search gives
            // "x", where findDescendant would stop at the first t.
            const String* found = child->searchText(local, pre, true);
            if (found && !found->empty()) return found;
        }
    }
    return nullptr;
}

String XMLNode::getChildText(const String& local, const String& pre, bool recursive) const {
    const String* found = searchText(local, pre, recursive);
    return found ? *found : String();
}

String XMLNode::findDescendantText(const String& local, const String& pre) const {
    return getChildText(local, pre, true);
}

const String& XMLNode::getAttribute(const String& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? emptyString() : it->second;
}

void XMLNode::appendText(const String& s) {
    for (XMLNode* node = this; node; node = node->parent) node->text += s;
}

// The copy joins children last, so source may be this node or an ancestor without the loop meeting
// its own copy. The texts of this node and its ancestors stay unchanged.
void XMLNode::appendCopy(const XMLNode* source) {
    XMLNode* copy = new XMLNode(source->type, source->qualifiedName, this);
    copy->attributes = source->attributes;
    copy->text = source->text;
    for (const XMLNode* child : source->children) copy->appendCopy(child);
    children.push_back(copy);
}

XMLNode& XMLNode::setChildren(const XMLNode& source) {
    // The old children are freed before source is read, so source must be neither this node nor
    // one below it.
    for (XMLNode* child : children) delete child;
    children.clear();
    children.reserve(source.children.size());
    for (const XMLNode* child : source.children) children.push_back(new XMLNode(*child, this));
    return *this;
}
