/*
 * Exercises the node tree itself: how names split, how children, descendants, texts and attributes
 * are looked up, and how subtrees are copied. Trees come from parsed text or are built by hand,
 * where a node gets its parent in the constructor and is put into the parent's children
 * separately. Searches return plain pointers into the tree, so the document has to outlive them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/XmlDump.h"
#include "foundation/XMLNode.h"

namespace {

// Options are 0, so references in text are decoded. Blank text is kept unless asked otherwise,
// which shifts child indexes in sources with line breaks.
std::unique_ptr<XMLNode> parse(const char* text, bool skipBlank = false) {
    return std::unique_ptr<XMLNode>(XMLNode::fromText(text, skipBlank, 0));
}

// Later colons stay in the local name: "a:b:c" gives "a" and "b:c". Either side may be empty, and
// ":a" ends up with the same two parts as a plain "a".
TEST(XmlNode, NamesSplitAtFirstColon) {
    struct Case {
        const char* qualified;
        const char* prefix;
        const char* local;
    } cases[] = {{"vehicle", "", "vehicle"}, {"xi:include", "xi", "include"}, {":a", "", "a"},
                 {"p:", "p", ""}, {"a:b:c", "a", "b:c"}};
    for (const Case& c : cases) {
        XMLNode node(XMLNODE_ELEMENT, c.qualified, nullptr);
        EXPECT_STREQ(node.prefix.c_str(), c.prefix) << c.qualified;
        EXPECT_STREQ(node.localName.c_str(), c.local) << c.qualified;
    }
    // A node made without arguments is a document; it has no parent, and its name is "#root".
    XMLNode doc;
    EXPECT_EQ(doc.type, XMLNODE_DOCUMENT);
    EXPECT_STREQ(doc.qualifiedName.c_str(), "#root");
    EXPECT_STREQ(doc.localName.c_str(), "#root");
    EXPECT_EQ(doc.parent, nullptr);
}

// r has seven children: five elements, a text and a comment. An empty prefix is a value to match
// and not a wildcard, so ("n", "") finds the plain n alone while ("n", "*") finds three. Case
// counts, as "N" finds none.
TEST(XmlNode, MatchingByLocalNameAndPrefix) {
    auto doc = parse("<r><x:n/><y:n/><n/><:c/><p:/>t<!--c--></r>");
    XMLNode* r = doc->getChild("r", "*", false);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* local;
        const char* prefix;
        size_t count;
    } cases[] = {{"n", "x", 1}, {"n", "*", 3}, {"n", "", 1}, {"*", "y", 1}, {"c", "", 1},
                 {"c", "*", 1}, {"", "p", 1},  {"*", "*", 7}, {"N", "*", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(r->getChildren(c.local, c.prefix, false).size(), c.count) << c.local << " " << c.prefix;
    // "*" also matches text and comments.
    EXPECT_EQ(r->getChildren("*", "*", false)[5]->type, XMLNODE_TEXT);
}

// Whatever comes first is returned, be it a declaration, a comment or a line break, so this call
// finds the top element only when nothing precedes it. The temporary document lives to the end of
// the full expression, long enough for type to be read.
TEST(XmlNode, FirstChildOfAnyKind) {
    EXPECT_EQ(parse("<?xml version=\"1.0\"?><r/>")->getChild("*", "*", false)->type, XMLNODE_PROCESSING);
    EXPECT_EQ(parse("<!--c--><r/>")->getChild("*", "*", false)->type, XMLNODE_COMMENT);
    EXPECT_EQ(parse("\n<r/>")->getChild("*", "*", false)->type, XMLNODE_TEXT);
    EXPECT_EQ(parse("\n<r/>", true)->getChild("*", "*", false)->type, XMLNODE_ELEMENT);
}

// Document order means a match comes before the matches inside it: ids 1 and 2 are nested, and 3
// follows in the next branch. Without recursion only direct children count, so c, which sits
// inside b, is not found from r.
TEST(XmlNode, RecursiveSearchesInDocumentOrder) {
    auto doc = parse("<r><a id=\"1\"><a id=\"2\"/></a><b><a id=\"3\"/><c id=\"4\"/></b></r>");
    XMLNode* r = doc->children[0];
    std::vector<XMLNode*> all = r->getChildren("a", "*", true);
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(all[i]->getAttribute("id").c_str(), std::to_string(i + 1).c_str());
    EXPECT_EQ(r->getChild("c", "*", false), nullptr);
    EXPECT_STREQ(r->getChild("c", "*", true)->getAttribute("id").c_str(), "4");
    EXPECT_EQ(r->findDescendant("a", "*"), all[0]);
    EXPECT_EQ(r->findChild("b", "*"), r->children[1]);
    EXPECT_TRUE(r->getChildren("zz", "*", true).empty());
}

TEST(XmlNode, ChildTextSearch) {
    // A matching child with an empty text ends the search of its siblings only.
    auto doc = parse("<r><A><x/><x>c</x></A><x>d</x></r>");
    XMLNode* r = doc->children[0];
    EXPECT_STREQ(r->getChildText("x", "*", true).c_str(), "d");
    EXPECT_STREQ(r->findDescendantText("x", "*").c_str(), "d");
    // Asked directly, A stops at its first x, whose text is empty, and never gets to "c". From r,
    // the recursive search gets past this empty result and finds "d".
    EXPECT_STREQ(r->children[0]->getChildText("x", "*", false).c_str(), "");
    EXPECT_STREQ(r->getChildText("A", "*", false).c_str(), "c");  // the subtree's text
    EXPECT_STREQ(r->getChildText("missing", "*", true).c_str(), "");
    EXPECT_STREQ(r->children[0]->children[0]->getChildText("*", "*", true).c_str(), "");
}

// The result is a reference, so a missing name needs a string that outlives the call. Comparing
// addresses shows that all nodes share one, and the find below shows that a lookup does not add
// the name to the map.
TEST(XmlNode, MissingAttributeIsTheSharedEmptyString) {
    auto doc = parse("<r a=\"1\"><b/></r>");
    XMLNode* r = doc->children[0];
    const String& one = r->getAttribute("nope");
    const String& two = r->children[0]->getAttribute("other");
    EXPECT_EQ(&one, &two);
    EXPECT_EQ(&one, &XMLNode::emptyString());
    EXPECT_TRUE(one.empty());
    EXPECT_STREQ(r->getAttribute("a").c_str(), "1");
    EXPECT_TRUE(r->attributes.find("nope") == r->attributes.end());  // nothing inserted
}

TEST(XmlNode, CopiesAreDeepAndIndependent) {
    auto source = parse("<r k=\"v\">x<b>y</b></r>");
    XMLNode holder(XMLNODE_ELEMENT, "holder", nullptr);
    holder.setChildren(*source);
    EXPECT_EQ(dumpXml(holder), "r{k=v}[\"x\" b[\"y\"]]");
    EXPECT_EQ(holder.children[0]->parent, &holder);
    // Changing an attribute and adding a child in the source would show in the dump if the copy
    // shared nodes with it.
    source->children[0]->attributes["k"] = "changed";
    source->children[0]->children.push_back(new XMLNode(XMLNODE_ELEMENT, "late", source->children[0]));
    EXPECT_EQ(dumpXml(holder), "r{k=v}[\"x\" b[\"y\"]]");

    // With one argument, the node's own name and attributes are left behind: the result is a
    // document holding copies of its children. With a parent as second argument, the node itself
    // is copied, together with its collected text "xy".
    XMLNode copy(*holder.children[0]);  // a new document with copies of the children
    EXPECT_EQ(copy.type, XMLNODE_DOCUMENT);
    EXPECT_EQ(dumpXml(copy), "\"x\" b[\"y\"]");
    EXPECT_TRUE(copy.text.empty());

    XMLNode under(*holder.children[0], &holder);  // a deep copy under a parent
    EXPECT_STREQ(under.text.c_str(), "xy");
    EXPECT_EQ(under.parent, &holder);
    EXPECT_EQ(under.children[1]->parent, &under);
}

TEST(XmlNode, AppendCopyAddsNoTextToAncestors) {
    auto doc = parse("<r>a<s/></r><src q=\"1\">t<i>u</i></src>");
    XMLNode* s = doc->children[0]->children[1];
    s->appendCopy(doc->children[1]);
    EXPECT_EQ(dumpXml(*s), "src{q=1}[\"t\" i[\"u\"]]");
    EXPECT_STREQ(s->children[0]->text.c_str(), "tu");
    EXPECT_TRUE(s->text.empty());
    EXPECT_STREQ(doc->children[0]->text.c_str(), "a");
    // Unlike appendCopy, appendText also reaches the ancestors: r goes from "a" to "az", and the
    // document from "atu" to "atuz".
    s->appendText("z");
    EXPECT_STREQ(doc->children[0]->text.c_str(), "az");
    EXPECT_STREQ(doc->text.c_str(), "atuz");
}

}  // namespace
