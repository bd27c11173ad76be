// Truncated and corrupted archives, file lists and XML documents end in a
// message or an XMLError, never in a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/PackIndex.h"
#include "foundation/XMLNode.h"

namespace {

// Overwrites four bytes in the machine's byte order. The string must already hold offset + 4
// bytes, as nothing here makes it longer.
void put32(std::string& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// Builds the index over the working folder and opens every given key; returns what was printed.
std::string indexAndOpen(const std::vector<FileKey>& keys) {
    // Starts from an empty index, so that packs found in the previous case's folder do not count
    // in this one.
    resetPackIndex();
    testing::internal::CaptureStdout();
    std::vector<String> names;
    listPacks(names);
    // Opening a damaged or unknown member can return null, which delete accepts. The stream itself
    // is not needed here, just the messages printed on the way.
    for (FileKey key : keys) delete openDataFile(key);
    return testing::internal::GetCapturedStdout();
}

// One way to damage the archive and what must remain of it. damage edits a fresh copy of the good
// bytes in place and gets the writer for cases that need the layout.
struct ArchiveCase {
    const char* name;
    std::function<void(std::string&, const PackageWriter&)> damage;
    const char* message;  // expected in the output, "" for none
    int intactMembers;    // members that still open with their own bytes
};

TEST(CorruptInput, PackageArchives) {
    PackageWriter writer(2, 5);
    writer.add("t", "/a", std::string(2000, 'a')).add("t", "/b", "bbbb").add("other", "/c", "cc");
    writer.maps = {hashPackFile("t", "/m1"), hashPackFile("t", "/m2")};
    writer.vehicles = {hashPackFile("t", "/v")};
    writer.activities = {hashPackFile("t", "/x")};
    const std::string good = writer.bytes();
    // The head is 12 bytes with the entry count at offset 8. Three entries of 16 bytes follow, so
    // the key lists start at 12 + 48 = 60.
    const size_t entries = 12, lists = entries + 3 * 16;
    // Each key list is a 4-byte count and then 8-byte keys. Two maps, one vehicle and one activity
    // end the header at 60 + 20 + 12 + 12 = 104.
    const size_t headerEnd = lists + 4 + 16 + 4 + 8 + 4 + 8;
    // Entries store a block number, not a byte offset, so it is multiplied by the block size to
    // find where the data of /b begins.
    const size_t secondData = (size_t)writer.members[1].block * packageBlockSize;
    std::vector<FileKey> keys;
    for (const auto& m : writer.members) keys.push_back(m.key);

    // The returned closures copy their arguments, because they run later, in the loop below. The
    // min keeps a cut from lengthening the text.
    auto cut = [](size_t n) { return [n](std::string& b, const PackageWriter&) { b.resize(std::min(n, b.size())); }; };
    auto patch = [](size_t at, uint32_t v) { return [at, v](std::string& b, const PackageWriter&) { put32(b, at, v); }; };
    // A cut inside the header loses the whole archive, while a count that is too large still
    // leaves the three real members readable. In an entry the block number is at offset 8 and the
    // size at offset 12, so each of those patches spoils a single member. The cut in member data
    // leaves two of the four bytes of /b and nothing of /c, so /a alone survives.
    const ArchiveCase cases[] = {
        {"intact", [](std::string&, const PackageWriter&) {}, "", 3},
        {"empty file", cut(0), "Truncated package archive", 0},
        {"cut in version", cut(3), "Truncated package archive", 0},
        {"cut in revision", cut(7), "Truncated package archive", 0},
        {"cut in count", cut(11), "Truncated package archive", 0},
        {"cut in second entry", cut(entries + 16 + 5), "Truncated package archive", 0},
        {"cut in key lists", cut(headerEnd - 3), "Truncated package archive", 0},
        {"cut in member data", cut(secondData + 2), "Damaged package member", 1},
        {"huge entry count", patch(8, 0xFFFFFFFFu), "Truncated package archive", 3},
        {"huge map count", patch(lists, 0x7FFFFFFFu), "Truncated package archive", 3},
        {"member block far away", patch(entries + 8, 0xFFFFFFFFu), "Damaged package member", 2},
        {"member size too large", patch(entries + 16 + 12, 0x7FFFFFFFu), "Damaged package member", 2},
    };
    for (const ArchiveCase& c : cases) {
        TempDir dir;
        std::string bytes = good;
        c.damage(bytes, writer);
        saveFixtureFile("t.000", bytes);
        std::string out = indexAndOpen(keys);
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        else EXPECT_EQ(out, "") << c.name;
        std::vector<String> names;
        listPacks(names);
        // The pack is listed exactly once in each case, even when its archive is empty or cannot
        // be read.
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const String& n) { return n == "t"; }), 1) << c.name;
        int intact = 0;
        for (const auto& m : writer.members) {
            std::unique_ptr<FileStream> s(openDataFile(m.key));
            if (!s) continue;
            std::string data((size_t)s->size(), '\0');
            // Shrinks the buffer to what was really read, so a short read cannot match through
            // leftover zero bytes.
            data.resize(s->read(&data[0], 1, (unsigned)data.size()));
            if (data == m.data) ++intact;
        }
        EXPECT_EQ(intact, c.intactMembers) << c.name;
    }
    // Drops the index built over the last temporary folder, so that later tests do not look there.
    resetPackIndex();
}

TEST(CorruptInput, FileLists) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        int kept;  // records that made it into the index
    };
    FilesDatWriter list;
    list.add("/a", "p/a").add("/b", "p/b").add("/c", "p/c");
    const std::string good = list.bytes();  // 4 + 3 * (4 + 4)
    std::string huge = good;
    put32(huge, 0, 0xFFFFFFFFu);
    // Records read before the damage are kept. A cut at 4 + 8 + 2 = 14 bytes leaves the count, one
    // whole record and half of the next hash, so one file remains. Paths that climb out or are
    // absolute are refused one by one, and the good third record still gets in.
    const Case cases[] = {
        {"intact", good, "", 3},
        {"empty", "", "Truncated pack file list", 0},
        {"cut in count", good.substr(0, 2), "Truncated pack file list", 0},
        {"cut in hash", good.substr(0, 4 + 8 + 2), "Truncated pack file list", 1},
        {"path without its zero byte", good.substr(0, good.size() - 1), "Truncated pack file list", 2},
        {"huge count", huge, "Truncated pack file list", 3},
        {"paths leaving the folder",
         FilesDatWriter().add("/a", "../../escape").add("/b", "/etc/passwd").add("/c", "p/c").bytes(),
         "Refused data file path", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        saveFixtureFile("Data/p/files.dat", c.bytes);
        std::string out = indexAndOpen({});
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        else EXPECT_EQ(out, "") << c.name;
        EXPECT_EQ((int)packs[hashName("p")].files.size(), c.kept) << c.name;
    }
    resetPackIndex();
}

// Every prefix of a document, and the document with single bytes replaced by
// markup characters, either parses or throws XMLError.
TEST(CorruptInput, XmlDocuments) {
    // Packs many kinds of markup into one short text, so that the cuts and replacements below fall
    // inside each of them.
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r a=\"1\" b=\"x&amp;y\">\n"
        "  <!-- note -- here -->\n  <e k=\"v\"/>text &lt; &#65; &#x42;<![CDATA[<raw>]]>\n"
        "  <xi:include href=\"missing.xml#xpointer(/a/*)\"/>\n  <?pi data?>\n</r>\n";
    const char replacements[] = {'<', '>', '&', '/', '"', '?', '!', '-', ']', ';', '=', '\n'};
    int parsed = 0, failed = 0;
    auto attempt = [&](const std::string& text) {
        try {
            // Frees the tree at once. Just XMLError is caught, so an exception of another type
            // fails the test.
            delete XMLNode::fromText(text.c_str(), false, 0);
            ++parsed;
        } catch (const XMLError& e) {
            // The document includes missing.xml, so a not-found error is as good an end as a
            // syntax error.
            EXPECT_TRUE(e.code == XMLERROR_PARSE || e.code == XMLERROR_DOCUMENTNOTFOUND);
            EXPECT_GE(e.line, 0);
            EXPECT_GE(e.column, 0);
            ++failed;
        }
    };
    for (size_t n = 0; n <= doc.size(); ++n) attempt(doc.substr(0, n));
    for (size_t i = 0; i < doc.size(); ++i)
        for (char r : replacements) {
            std::string text = doc;
            text[i] = r;
            attempt(text);
        }
    // Both outcomes must occur, otherwise a parser that refused or accepted everything would pass.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(failed, 0);

    // Nesting deeper than the parser accepts is a syntax error, not a stack overflow later.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_THROW(delete XMLNode::fromText(deep.c_str(), false, 0), XMLError);
    std::string fine;
    for (int i = 0; i < 1000; ++i) fine += "<a>";
    // The thousand elements are never closed, yet the text parses: open elements at the end of the
    // text are no error.
    std::unique_ptr<XMLNode> ok(XMLNode::fromText(fine.c_str(), false, 0));
    EXPECT_EQ(ok->children.size(), 1u);
}

}  // namespace
