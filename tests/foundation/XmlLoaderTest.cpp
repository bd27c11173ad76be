/*
 * Loads XML documents from files, file addresses and streams, and checks the resulting tree or the
 * error code, including what xi:include elements bring in. Tests that read files keep a TempDir
 * alive, write small documents into it and open them by relative name. Trees are compared as
 * dumpXml text, where r{a=1}["x"] is an element r with one attribute and one text child. Failures
 * surface as XMLError, whose code, line and column are checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "fixtures/TempDir.h"
#include "fixtures/XmlDump.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"

namespace {

// Turns the outcome of a load into a number: the code of the XMLError, or -1 when the load
// succeeds, in which case the new tree is deleted at once. An exception of another type passes
// through and fails the test.
int loadError(const std::function<XMLNode*()>& load) {
    try {
        delete load();
    } catch (const XMLError& e) {
        return e.code;
    }
    return -1;
}

// Blank text is skipped here, and the tree is freed once it has been dumped. An XMLError is left
// to the caller.
std::string loadFile(const char* path) {
    std::unique_ptr<XMLNode> doc(XMLNode::fromFile(path, true, 0));
    return dumpXml(*doc);
}

TEST(XmlLoader, FileAndFileUriGiveTheSameTree) {
    TempDir dir;
    dir.writeFile("doc.xml", "<r a=\"1\">x</r>");
    std::unique_ptr<XMLNode> byPath(XMLNode::fromFile("doc.xml", false, 0));
    std::unique_ptr<XMLNode> byUri(XMLNode::fromURI("file://doc.xml", false, 0));
    EXPECT_EQ(dumpXml(*byPath), "r{a=1}[\"x\"]");
    EXPECT_EQ(dumpXml(*byUri), dumpXml(*byPath));
}

// A missing file, another scheme and no scheme at all give the same code, so a caller cannot tell
// these cases apart by it.
TEST(XmlLoader, DocumentsThatCannotBeObtained) {
    TempDir dir;
    for (const char* uri : {"file://missing.xml", "ftp://host/doc.xml", "noscheme", "File://doc.xml"})
        EXPECT_EQ(loadError([&] { return XMLNode::fromURI(uri, false, 0); }), XMLERROR_DOCUMENTNOTFOUND) << uri;
    EXPECT_EQ(loadError([] { return XMLNode::fromFile("missing.xml", false, 0); }), XMLERROR_DOCUMENTNOTFOUND);
}

TEST(XmlLoader, StreamReadsTheRestUpToTheFirstZeroByte) {
    // The zero byte inside the literal is part of the data; sizeof - 1 drops only the one the
    // compiler adds at the end. Were the inner zero not the end of the text, <ignored/> would show
    // up as a second top-level element.
    const char bytes[] = "junk<r>abc</r>\0<ignored/>";
    DataStream stream((uint8_t*)bytes, (int)sizeof bytes - 1, false);
    // Skips the four bytes of "junk", so that parsing has to begin at the stream's current
    // position and not at its start.
    stream.seek(4, 0);
    std::unique_ptr<XMLNode> doc(XMLNode::fromStream(stream, false, 0, ""));
    EXPECT_EQ(dumpXml(*doc), "r[\"abc\"]");
}

// A document that ends inside something still open keeps what came before
// the cut and names its file once, however often it is loaded; a complete one
// loads silently.
TEST(XmlLoader, DocumentCutShortIsNamedOnce) {
    // tree is what must remain after parsing, and cut tells whether the load has to report the
    // file.
    struct Case {
        const char* text;
        const char* tree;
        bool cut;
    };
    const Case cases[] = {
        {"<r><a/></r>", "r[a]", false},
        {"<r/>text after the last tag", "r", false},
        {"", "", false},
        {"<r><a/>", "r[a]", true},                    // an element left open
        {"<r><a/></r><b x=\"1", "r[a]", true},         // inside a start tag
        {"<r><a/></", "r[a]", true},                   // inside an end tag
        {"<r/><!-- a note", "r", true},                // a comment
        {"<r><![CDATA[abc", "r", true},                // a CDATA section
        {"<?xml version=\"1.0\"", "", true},          // a processing instruction
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // A file is reported once per name, so each case needs a fresh name; with a shared one,
        // the first cut case would silence those after it.
        const std::string file = "case" + std::to_string(n++) + ".xml";
        dir.writeFile(file, c.text);
        // One capture spans both loads, so a message printed twice would not match the expected
        // single line. gtest allows one stdout capture at a time; reading it ends it, which has to
        // happen before the next case begins.
        testing::internal::CaptureStdout();
        for (int load = 0; load < 2; ++load) {
            std::unique_ptr<XMLNode> doc(XMLNode::fromFile(file.c_str(), true, 0));
            EXPECT_EQ(dumpXml(*doc), c.tree) << c.text;
        }
        const std::string expected =
            c.cut ? file + " ended inside an open element: it is cut short, only the part before the cut was read\n"
                  : "";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.text;
    }
    // Text without a file: parsed the same, and not reported.
    testing::internal::CaptureStdout();
    delete XMLNode::fromText("<r><a/>", true, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Streams from memory: named by the caller, or else reported each time,
    // since one cannot be told from another.
    const std::string what = " ended inside an open element: it is cut short, only the part before the cut was read\n";
    testing::internal::CaptureStdout();
    // Five loads give four lines: the second "Menus::a.xml" is already known and stays silent,
    // while both empty names are reported.
    for (const char* name : {"Menus::a.xml", "Menus::b.xml", "Menus::a.xml", "", ""}) {
        char text[] = "<r><a/>";
        DataStream stream((uint8_t*)text, (int)std::strlen(text), false);
        delete XMLNode::fromStream(stream, true, 0, "", name);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Menus::a.xml" + what + "Menus::b.xml" + what + "An XML document without a name" + what +
                  "An XML document without a name" + what);
}

TEST(XmlLoader, SyntaxErrorOfAFileKeepsItsPosition) {
    TempDir dir;
    dir.writeFile("bad.xml", "<r>\n  <a></b>\n</r>");
    try {
        delete XMLNode::fromFile("bad.xml", false, 0);
        FAIL();
    } catch (const XMLError& e) {
        EXPECT_EQ(e.code, XMLERROR_PARSE);
        EXPECT_EQ(e.line, 2);
        EXPECT_EQ(e.column, 8);
    }
}

struct IncludeCase {
    const char* name;
    const char* include;  // the include element placed inside <main>
    const char* tree;     // expected tree of the main document
};

const IncludeCase includeCases[] = {
    {"children of the top element", "<xi:include href=\"part.xml#xpointer(/a/*)\"/>", "main[b{n=1} \"t\" c[d]]"},
    {"one name copies nothing", "<xi:include href=\"part.xml#xpointer(/a)\"/>", "main"},
    {"two stars copy twice", "<xi:include href=\"part.xml#xpointer(/a/*/*)\"/>",
     "main[b{n=1} \"t\" c[d] b{n=1} \"t\" c[d]]"},
    {"a name step moves down", "<xi:include href=\"part.xml#xpointer(/a/c/*)\"/>", "main[d]"},
    {"first step * takes the first top node", "<xi:include href=\"part.xml#xpointer(/*/*)\"/>",
     "main[b{n=1} \"t\" c[d]]"},
    {"missing step ends the walk", "<xi:include href=\"part.xml#xpointer(/a/zz/*)\"/>", "main"},
    {"no pointer copies nothing", "<xi:include href=\"part.xml\"/>", "main"},
    {"absolute file address", "<xi:include href=\"file://part.xml#xpointer(/a/*)\"/>", "main[b{n=1} \"t\" c[d]]"},
    {"nested include resolves against its own document", "<xi:include href=\"sub/mid.xml#xpointer(/m/*)\"/>",
     "main[x l[\"leaf\"]]"},
};

class IncludeTable : public testing::TestWithParam<IncludeCase> {};

// sub/mid.xml names leaf.xml without a folder, and that file exists only in sub, so the nested
// case passes only if the address is resolved against the including document. The outer l of
// leaf.xml is the node walked to; its inner l is what gets copied.
TEST_P(IncludeTable, CopiesSelectedNodes) {
    TempDir dir;
    dir.writeFile("part.xml", "<a><b n=\"1\"/>t<c><d/></c></a>");
    dir.writeFile("sub/mid.xml", "<m><x/><xi:include href=\"leaf.xml#xpointer(/l/*)\"/></m>");
    dir.writeFile("sub/leaf.xml", "<l><l>leaf</l></l>");
    dir.writeFile("main.xml", std::string("<main>") + GetParam().include + "</main>");
    std::unique_ptr<XMLNode> doc(XMLNode::fromFile("main.xml", false, 0));
    EXPECT_EQ(dumpXml(*doc), GetParam().tree);
    EXPECT_TRUE(doc->children[0]->text.empty());  // copies add no text
}

// gtest accepts only letters, digits and underscores in a test name and rejects duplicates, so two
// row names must differ in more than punctuation. The cast matters because isalnum is undefined
// for negative values, which a plain char may hold.
INSTANTIATE_TEST_SUITE_P(XmlLoader, IncludeTable, testing::ValuesIn(includeCases),
                         [](const testing::TestParamInfo<IncludeCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });

TEST(XmlLoader, RelativeIncludeAgainstBackslashFolders) {
    TempDir dir;
    dir.writeFile("data/sub/part.xml", "<a><ok/></a>");
    dir.writeFile("data/sub/main.xml", "<m><xi:include href=\"part.xml#xpointer(/a/*)\"/></m>");
    // The folder has to be cut at the last backslash: part.xml exists only in data/sub, so a
    // lookup beside the top folder would fail.
    EXPECT_EQ(loadFile("data\\sub\\main.xml"), "m[ok]");
    // A base address ending in '/' keeps all of it as the folder.
    XMLNode doc;
    doc.parse("<m><xi:include href=\"part.xml#xpointer(/a/*)\"/></m>", false, 0, "file://data/sub/");
    EXPECT_EQ(dumpXml(doc), "m[ok]");
}

// self.xml asks for itself on each load, and ping.xml and pong.xml ask for each other, so nothing
// but the depth limit ends the recursion. It reports the same code as a file that does not exist.
TEST(XmlLoader, IncludeFailures) {
    TempDir dir;
    dir.writeFile("self.xml", "<s><xi:include href=\"self.xml#xpointer(/s/*)\"/></s>");
    dir.writeFile("ping.xml", "<p><xi:include href=\"pong.xml#xpointer(/q/*)\"/></p>");
    dir.writeFile("pong.xml", "<q><xi:include href=\"ping.xml#xpointer(/p/*)\"/></q>");
    dir.writeFile("broken.xml", "<a>\n <b></a>");
    dir.writeFile("inc-broken.xml", "<m><xi:include href=\"broken.xml#xpointer(/a/*)\"/></m>");
    dir.writeFile("inc-missing.xml", "<m><xi:include href=\"nothere.xml#xpointer(/a/*)\"/></m>");
    // Includes nest at most 16 deep: self-inclusion fails instead of overflowing the stack.
    EXPECT_EQ(loadError([] { return XMLNode::fromFile("self.xml", false, 0); }), XMLERROR_DOCUMENTNOTFOUND);
    EXPECT_EQ(loadError([] { return XMLNode::fromFile("ping.xml", false, 0); }), XMLERROR_DOCUMENTNOTFOUND);
    EXPECT_EQ(loadError([] { return XMLNode::fromFile("inc-missing.xml", false, 0); }), XMLERROR_DOCUMENTNOTFOUND);
    try {
        delete XMLNode::fromFile("inc-broken.xml", false, 0);
        FAIL();
    } catch (const XMLError& e) {
        EXPECT_EQ(e.code, XMLERROR_PARSE);  // with the included document's position
        EXPECT_EQ(e.line, 2);
        EXPECT_EQ(e.column, 7);
    }
    // From a stream with the empty base address a relative include has no scheme.
    const char text[] = "<m><xi:include href=\"part.xml#xpointer(/a/*)\"/></m>";
    DataStream stream((uint8_t*)text, (int)sizeof text - 1, false);
    EXPECT_EQ(loadError([&] { return XMLNode::fromStream(stream, false, 0, ""); }), XMLERROR_DOCUMENTNOTFOUND);
}

TEST(XmlLoader, IncludeDepthLimit) {
    // A chain of 16 nested includes loads; one more level fails.
    TempDir dir;
    // Writes c0.xml up to c<levels>.xml, each including the next and the last holding <end/>.
    // Since each include copies the children of n, that one element is handed up level by level
    // until c0 reads n[end].
    auto chain = [&](int levels) {
        for (int i = 0; i < levels; ++i)
            dir.writeFile("c" + std::to_string(i) + ".xml",
                          "<n><xi:include href=\"c" + std::to_string(i + 1) + ".xml#xpointer(/n/*)\"/></n>");
        dir.writeFile("c" + std::to_string(levels) + ".xml", "<n><end/></n>");
    };
    chain(16);
    EXPECT_EQ(loadFile("c0.xml"), "n[end]");
    // Rewrites the chain in place: c16.xml, which held <end/>, now includes the new c17.xml, and
    // this seventeenth include is the one refused.
    chain(17);
    EXPECT_EQ(loadError([] { return XMLNode::fromFile("c0.xml", false, 0); }), XMLERROR_DOCUMENTNOTFOUND);
}

}  // namespace
