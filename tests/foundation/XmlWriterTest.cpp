/*
 * Writes trees back to text in a compact form and an indented one, into strings, a stream and a
 * file, and compares the bytes. Trees are parsed from short sources, or built by hand where the
 * parser could not produce them. The last tests read written text back into an equal tree and
 * check what saving does to an existing file and a missing folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/TempDir.h"
#include "fixtures/XmlDump.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"

namespace {

std::unique_ptr<XMLNode> parse(const char* text) { return std::unique_ptr<XMLNode>(XMLNode::fromText(text, false, 0)); }

// Copies by length and not up to a terminator, so a zero byte in the output would show up in a
// comparison.
std::string str(const String& s) { return std::string(s.data, s.length); }

struct WriteCase {
    const char* name;
    const char* source;
    const char* compact;
    const char* indented;  // indent 0
};

// In the indented form each level adds one blank and lines end in "\r\n". Comments and
// instructions add no break, so the next node follows on the same line. Byte E9 is 233 and becomes
// &#233;, while a tab or line break in the text is kept and the writer's own break comes after it.
const WriteCase writeCases[] = {
    {"element with attribute and text", "<a b=\"1\">x</a>", "<a b=\"1\">x</a>", "<a b=\"1\">\r\n x\r\n</a>\r\n"},
    {"empty element self-closes", "<a/>", "<a/>", "<a/>\r\n"},
    {"attributes sorted by name", "<e z=\"1\" a=\"2\" m=\"3\"/>", "<e a=\"2\" m=\"3\" z=\"1\"/>",
     "<e a=\"2\" m=\"3\" z=\"1\"/>\r\n"},
    {"nesting adds one blank per level", "<a><b><c/></b></a>", "<a><b><c/></b></a>",
     "<a>\r\n <b>\r\n  <c/>\r\n </b>\r\n</a>\r\n"},
    {"comment and instruction end without a line break", "<?xml version=\"1.0\"?><!--c--><r/>",
     "<?xml version=\"1.0\"?><!--c--><r/>", "<?xml version=\"1.0\"?><!--c--><r/>\r\n"},
    {"markup characters escaped in text", "<t>&amp;&lt;&gt;&apos;&quot;</t>", "<t>&amp;&lt;&gt;&apos;&quot;</t>",
     "<t>\r\n &amp;&lt;&gt;&apos;&quot;\r\n</t>\r\n"},
    {"high bytes as decimal references, controls kept", "<t>\xE9\t\r\n</t>", "<t>&#233;\t\r\n</t>",
     "<t>\r\n &#233;\t\r\n\r\n</t>\r\n"},
};

TEST(XmlWriter, CompactAndIndentedForms) {
    for (const WriteCase& c : writeCases) {
        auto doc = parse(c.source);
        EXPECT_EQ(str(doc->writeCompact(nullptr, 0)), c.compact) << c.name;
        EXPECT_EQ(str(doc->writeIndented(nullptr, 0, 0)), c.indented) << c.name;
        // A negative indent selects the compact form.
        EXPECT_EQ(str(doc->writeIndented(nullptr, -1, 0)), c.compact) << c.name;
    }
}

// The parser does not decode references in attribute values, so a value still carries its &amp;
// when it is written. Escaping it here would turn that into &amp;amp;.
TEST(XmlWriter, AttributeValuesAreWrittenUnchanged) {
    XMLNode doc;
    XMLNode* e = new XMLNode(XMLNODE_ELEMENT, "e", &doc);
    doc.children.push_back(e);
    e->attributes["v"] = "a&amp;\"<b>/>";
    EXPECT_EQ(str(doc.writeCompact(nullptr, 0)), "<e v=\"a&amp;\"<b>/>\"/>");
}

// Bytes from 128 up are written by their unsigned value, even where char is signed and (char)255
// is -1.
TEST(XmlWriter, EscapeTable) {
    const struct {
        char c;
        const char* out;
    } cases[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"},
                 {'a', "a"},     {'\t', "\t"},  {'\n', "\n"},  {(char)128, "&#128;"}, {(char)255, "&#255;"}};
    for (const auto& c : cases) EXPECT_EQ(str(XMLNode::escapeChar(c.c)), c.out) << (int)(unsigned char)c.c;
}

// The start indent shifts the whole output: the tag gets 2 blanks and its text 3. The tree holds
// the decoded "x&y", which option bit 0 writes without escaping.
TEST(XmlWriter, StartIndentAndRawTextOption) {
    auto doc = parse("<a>x&amp;y</a>");
    EXPECT_EQ(str(doc->writeIndented(nullptr, 2, 0)), "  <a>\r\n   x&amp;y\r\n  </a>\r\n");
    EXPECT_EQ(str(doc->writeCompact(nullptr, 1)), "<a>x&y</a>");
}

// Having a child is what decides against <a/>, even if that child writes nothing. In the indented
// form the empty text adds no line of its own.
TEST(XmlWriter, EmptyTextChildKeepsStartAndEndTag) {
    XMLNode doc;
    XMLNode* a = new XMLNode(XMLNODE_ELEMENT, "a", &doc);
    doc.children.push_back(a);
    a->children.push_back(new XMLNode(XMLNODE_TEXT, "#text", a));
    EXPECT_EQ(str(doc.writeIndented(nullptr, 0, 0)), "<a>\r\n</a>\r\n");
    EXPECT_EQ(str(doc.writeCompact(nullptr, 0)), "<a></a>");
}

// The argument names the node whose content is written, and null stands for the node the call is
// made on. Either way a's own tag and attributes are left out.
TEST(XmlWriter, ElementArgumentWritesOnlyItsContent) {
    auto doc = parse("<r><a k=\"v\"><b/>t</a></r>");
    const XMLNode* a = doc->getChild("a", "*", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(str(doc->writeCompact(a, 0)), "<b/>t");
    EXPECT_EQ(str(a->writeCompact(nullptr, 0)), "<b/>t");
}

TEST(XmlWriter, TextWithZeroByteKeepsItsLength) {
    XMLNode doc;
    XMLNode* t = new XMLNode(XMLNODE_TEXT, "#text", &doc);
    doc.children.push_back(t);
    t->text = String::repeat('a', 3);
    t->text.data[1] = 0;
    String out = doc.writeCompact(nullptr, 0);
    EXPECT_EQ(out.length, 3u);
    // The expected string needs its length given, since it would otherwise end at the zero byte.
    EXPECT_EQ(std::string(out.data, 3), std::string("a\0a", 3));
}

TEST(XmlWriter, WrittenTreeReadsBackTheSame) {
    const char* source = "<?xml version=\"1.0\"?><root a=\"1\"><!--note--><item n=\"x\">caf\xE9 &amp; &lt;tea&gt;</item>"
                         "<empty/></root>";
    auto doc = parse(source);
    // The temporary String lives until the full expression ends, so its data stays valid while it
    // is parsed. Byte E9 travels as &#233; and is decoded to the same byte again.
    auto again = parse(doc->writeCompact(nullptr, 0).data);
    EXPECT_EQ(dumpXml(*again), dumpXml(*doc));
}

TEST(XmlWriter, WriteAndSave) {
    TempDir dir;
    auto doc = parse("<a><b/></a>");
    DataStream stream(true);
    doc->write(stream, nullptr, 0, 0);
    EXPECT_EQ(std::string((const char*)stream.buffer, (size_t)stream.size()), "<a>\r\n <b/>\r\n</a>\r\n");

    // The old content is longer than the new, so a save that did not empty the file first would
    // leave its tail behind.
    dir.writeFile("out.xml", "previous longer content that must disappear");
    doc->save("out.xml", nullptr, -1, 0);
    EXPECT_EQ(dir.readFile("out.xml"), "<a><b/></a>");

    // Folders are not created on the way: a path that cannot be opened raises StreamError.
    EXPECT_THROW(doc->save("no/such/folder/out.xml", nullptr, 0, 0), StreamError);
}

}  // namespace
