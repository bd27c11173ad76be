/*
 * Feeds short texts to the parser and checks either the tree it builds or the position of the
 * error it throws. Two tables drive parameterised tests, one row per test: the first compares
 * dumpXml output, the second the line and column of the XMLError. Single tests then cover how text
 * collects in ancestors, how end tags are matched, how references are resolved and what remains of
 * a tree after an error.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/XmlDump.h"
#include "foundation/XMLNode.h"

namespace {

// skipBlank drops text made of blanks alone, and bit 0 of options leaves references in text
// undecoded.
struct ParseCase {
    const char* name;
    const char* text;
    bool skipBlank;
    int options;
    const char* tree;  // expected dumpXml of the document
};

// Several rows pin results that XML rules would not suggest. A name ends at '-', so in <my-tag
// a="1"/> the rest "tag" runs into the next name and gives "taga". A blank after '=' or single
// quotes lose the attribute. Of the references, &#65; and &#x41; give 'A', &#X41; and &#0; add
// nothing, and an unknown name such as nbsp stays without its '&' and ';'. Text is added when the
// next tag begins, so a tail with no tag after it is lost.
const ParseCase parseCases[] = {
    {"empty text", "", false, 0, ""},
    {"declaration is a PI", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", false, 0,
     "?xml:version=\"1.0\" encoding=\"UTF-8\" r"},
    {"blank text kept", "<r>\n  <a/>\n</r>", false, 0, "r[\"\n  \" a \"\n\"]"},
    {"blank text skipped", "<r>\n  <a/>\n</r>", true, 0, "r[a]"},
    {"non-blank run kept whole", "<r> x </r>", true, 0, "r[\" x \"]"},
    {"bytes before first tag", "\xEF\xBB\xBF<r/>", false, 0, "\"\xEF\xBB\xBF\" r"},
    {"name cut at '-'", "<my-tag>x</my-tag>", false, 0, "my[\"x\"]"},
    {"rest of a cut name joins the next attribute name", "<my-tag a=\"1\"/>", false, 0, "my{taga=1}"},
    {"single quotes ignored", "<r a='1'/>", false, 0, "r"},
    {"blank before '=' is fine", "<r b =\"2\"/>", false, 0, "r{b=2}"},
    {"blank after '=' loses the attribute", "<r c= \"3\"/>", false, 0, "r"},
    {"repeated attribute takes the later value", "<r a=\"1\" a=\"2\"/>", false, 0, "r{a=2}"},
    {"attributes sorted by name", "<r z=\"1\" b=\"2\" a=\"3\"/>", false, 0, "r{a=3,b=2,z=1}"},
    {"name ended by a line feed", "<r\na=\"1\"/>", false, 0, "r{a=1}"},
    {"references in text, not in values", "<r a=\"x&amp;y\">p&amp;q&lt;&gt;&apos;&quot;</r>", false, 0,
     "r{a=x&amp;y}[\"p&q<>'\"\"]"},
    {"character references", "<r>&#65;&#x41;&#X41;&#0;&nbsp;</r>", false, 0, "r[\"AAnbsp\"]"},
    {"options bit 0 keeps '&'", "<r>a&b&amp;</r>", false, 1, "r[\"a&b&amp;\"]"},
    {"CDATA joins the text around it", "<r>a<![CDATA[<b>&amp;]]>c</r>", false, 0, "r[\"a<b>&amp;c\"]"},
    {"comment with -- and >", "<r><!-- a -- b > c --></r>", false, 0, "r[!-- a -- b > c --]"},
    {"DOCTYPE skipped", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", false, 0, "r"},
    {"open elements at the end", "<r><a>text", false, 0, "r[a]"},
    {"text after the last tag dropped", "<r>x</r>tail", false, 0, "r[\"x\"]"},
    {"other prefix is an ordinary element", "<x:include href=\"a\"/>", false, 0, "x:include{href=a}"},
    {"include with an end tag is an element", "<xi:include href=\"a\"></xi:include>", false, 0,
     "xi:include{href=a}"},
    {"PI inside an element", "<r><?pi some data?></r>", false, 0, "r[?pi:some data]"},
    {"several top-level elements", "<a/><b/>", false, 0, "a b"},
    {"unfinished CDATA dropped", "<r><![CDATA[abc", false, 0, "r"},
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, BuildsTree) {
    const ParseCase& c = GetParam();
    std::unique_ptr<XMLNode> doc(XMLNode::fromText(c.text, c.skipBlank, c.options));
    EXPECT_EQ(dumpXml(*doc), c.tree);
}

// Each row becomes a test named after it, with other characters turned into underscores. The name
// is changed in a copy, as info is const.
INSTANTIATE_TEST_SUITE_P(Parser, ParseTable, testing::ValuesIn(parseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });

struct ErrorCase {
    const char* text;
    int line;
    int column;
};

// The position is where the parser notices the error, which for a wrong tag is its '>': in
// "<r></s>" that is column 6. In <r a="<b>"/> the '>' at column 8 already closes a tag, so the
// "/>" at column 10 stands outside markup. The backslash in "<?\?>" keeps the two question marks
// and '>' from being read as a trigraph.
const ErrorCase errorCases[] = {
    {"<r>a > b</r>", 1, 5},                  // '>' in character data
    {"<r>]]></r>", 1, 5},                    // "]]>" outside CDATA
    {"<r></s>", 1, 6},                       // mismatched end tag
    {"</r>", 1, 3},                          // would close the document
    {"<r>&amp</r>", 1, 3},                   // '&' without a later ';'
    {"<r/>/>", 1, 4},                        // "/>" outside markup
    {"< r/>", 1, 1},                         // empty name
    {"<>", 1, 1},                            // '>' closing an empty name
    {"<?\?>", 1, 2},                         // PI without target
    {"<!x>", 1, 1},                          // "<!" other than comment or DOCTYPE
    {"<r a=\"<![CDATA[x]]>\"/>", 1, 6},      // CDATA inside a tag
    {"<!-- <![CDATA[ -->", 1, 5},            // CDATA inside a comment
    {"<r a=\"<b>\"/>", 1, 10},               // '<' and '>' keep their meaning in values
    {"<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", 1, 14},  // internal subset
    {"<r>\n<a>\n</b>", 3, 3},                // lines count from 1, columns from 0
    {"<r>&amp;>", 1, 4},                     // a reference is one column
    {"<r>&a\nb;>", 1, 4},                    // ... and its line feed is not counted
    {"<r>\r\n >", 2, 1},                     // CR is an ordinary character
};

class ErrorTable : public testing::TestWithParam<ErrorCase> {};

// A text that parses without an error reaches FAIL, so a row cannot pass by not throwing.
TEST_P(ErrorTable, ThrowsWithPosition) {
    const ErrorCase& c = GetParam();
    try {
        delete XMLNode::fromText(c.text, false, 0);
        FAIL() << "no error for " << c.text;
    } catch (const XMLError& e) {
        EXPECT_EQ(e.code, XMLERROR_PARSE) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_EQ(e.column, c.column) << c.text;
    }
}

// No name generator is given, so gtest names these tests by index: inserting a row renames those
// after it. The failure messages print the text to identify the row.
INSTANTIATE_TEST_SUITE_P(Parser, ErrorTable, testing::ValuesIn(errorCases));

// b collects "c" and "d" across the comment between them, and r and the document both get "acde",
// in the order of the source. The comment's x and the instruction's content are left out.
TEST(Parser, TextAggregatesIntoAncestorsButNotCommentsOrPIs) {
    std::unique_ptr<XMLNode> doc(XMLNode::fromText("<r>a<b>c<!--x-->d<?p q?></b>e</r>", false, 0));
    XMLNode* r = doc->children[0];
    XMLNode* b = r->children[1];
    EXPECT_STREQ(doc->text.c_str(), "acde");
    EXPECT_STREQ(r->text.c_str(), "acde");
    EXPECT_STREQ(b->text.c_str(), "cd");
    EXPECT_EQ(b->parent, r);
    EXPECT_EQ(r->parent, doc.get());
}

// Both names are cut at '-' and become "a", so <a-b> and </a-c> match. That z follows as a second
// top-level element shows that a was really closed.
TEST(Parser, EndTagNameCutLikeStartTag) {
    std::unique_ptr<XMLNode> doc(XMLNode::fromText("<a-b>x</a-c><z/>", false, 0));
    EXPECT_EQ(dumpXml(*doc), "a[\"x\"] z");
}

// Hexadecimal 142 is 322, and its low byte is hexadecimal 42, or 66, the letter B. A name missing
// from the table is returned as it is, and this holds for "lt" too, since only the table passed in
// is consulted.
TEST(Parser, ResolveEntityRules) {
    XMLNode::Attributes table = {{"amp", "&"}};
    EXPECT_STREQ(XMLNode::resolveEntity("amp", table).c_str(), "&");
    EXPECT_STREQ(XMLNode::resolveEntity("#66", table).c_str(), "B");
    EXPECT_STREQ(XMLNode::resolveEntity("#x142", table).c_str(), "B");  // low 8 bits
    EXPECT_STREQ(XMLNode::resolveEntity("#", table).c_str(), "");
    EXPECT_STREQ(XMLNode::resolveEntity("lt", table).c_str(), "lt");    // not in this table
}

// The document is a local object, so it survives the exception and can be examined. The stray '>'
// comes after <c/>, by which time the text and c are already attached.
TEST(Parser, NodesBeforeAnErrorStayInTheDocument) {
    XMLNode doc;
    EXPECT_THROW(doc.parse("<r>ab<c/>></r>", false, 0, ""), XMLError);
    EXPECT_EQ(dumpXml(doc), "r[\"ab\" c]");
    EXPECT_STREQ(doc.text.c_str(), "ab");
}

}  // namespace
