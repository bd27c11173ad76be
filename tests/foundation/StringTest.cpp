/*
 * Checks the String class: its storage, its comparison, and its splitting, formatting and
 * conversion into number pairs and triples. One rule runs through the storage tests: data is never
 * null and a zero byte follows the text at data[length], also in empty and moved-from strings.
 * Zero bytes inside the text are allowed and count in length, so tests with such text compare by
 * length or with memcmp instead of as C strings.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "foundation/Vector3D.h"

namespace {

std::vector<std::string> pieces(const String& text) {
    std::vector<std::string> out;
    for (const String& piece : text.split(',')) out.push_back(piece.c_str());
    return out;
}

// Fits just text without inner zero bytes, since strlen must equal length. The assertion leaves
// this helper alone, and the calling test goes on.
void expectTerminated(const String& s) {
    ASSERT_NE(s.data, nullptr);
    EXPECT_EQ(s.data[s.length], 0);
    EXPECT_EQ(std::strlen(s.data), s.length);
}

} // namespace

TEST(String, EmptyAndMovedFromStringsHoldAZeroByte) {
    String empty;
    EXPECT_EQ(empty.length, 0u);
    expectTerminated(empty);

    String source("moved");
    String target(std::move(source));
    expectTerminated(source);
    EXPECT_EQ(target, "moved");
}

// Short texts live inside the object and longer ones on the heap: copies,
// moves and appends across that boundary keep the text and its zero byte.
TEST(String, CopiesMovesAndAppendsAcrossLengths) {
    // Lengths 19 and 20 are neighbours and 300 is far longer. Pairing every text with every other
    // covers short into long and long into short for each operation.
    const std::string texts[] = {"", "a", std::string(19, 's'), std::string(20, 'm'), std::string(300, 'l')};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            String copied(a.c_str());
            String assigned(b.c_str());
            assigned = copied;
            EXPECT_EQ(std::string(assigned.c_str()), a);
            expectTerminated(assigned);

            String source(a.c_str());
            String moved(b.c_str());
            moved = std::move(source);
            EXPECT_EQ(std::string(moved.c_str()), a);
            expectTerminated(moved);
            expectTerminated(source);
            String constructed(std::move(moved));
            EXPECT_EQ(std::string(constructed.c_str()), a);
            expectTerminated(moved);

            String joined(a.c_str());
            joined += b.c_str();
            EXPECT_EQ(std::string(joined.c_str()), a + b);
            expectTerminated(joined);
            // The argument points into the string's own buffer, so an append that grows must read
            // it before the old buffer goes. With lengths 1 and 19, joined has 20 characters and
            // gains its last 10.
            joined += joined.data + joined.length / 2;  // a tail of itself
            EXPECT_EQ(std::string(joined.c_str()), a + b + (a + b).substr((a + b).size() / 2));
        }
    }
    // Strings moved around by a growing vector keep their texts.
    std::vector<String> many;
    // Lengths run from 0 to 29, so empty, short and longer strings are all moved when the vector
    // grows.
    for (int i = 0; i < 100; ++i) many.push_back(String(std::string(i % 30, char('a' + i % 26)).c_str()));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(std::string(many[i].c_str()), std::string(i % 30, char('a' + i % 26)));
}

// Appends grow the buffer ahead; copies, moves and shorter assignments into a
// grown string keep exact texts.
TEST(String, GrowingByAppendsKeepsTheText) {
    String grown;
    std::string expected;
    for (int i = 0; i < 70000; ++i) {
        grown += char('a' + i % 26);
        expected += char('a' + i % 26);
    }
    ASSERT_EQ(grown.length, expected.size());
    EXPECT_EQ(std::string(grown.data, grown.length), expected);
    expectTerminated(grown);

    String moved(std::move(grown));
    moved += "tail";
    EXPECT_EQ(std::string(moved.data, moved.length), expected + "tail");
    String shorter(std::string(40, 's').c_str());
    // A 40 character text goes into a buffer grown for over 70000; length must follow the text and
    // not the buffer. Appending the string to itself then gives 80.
    moved = shorter;  // into the big buffer
    EXPECT_EQ(moved, shorter);
    moved += moved.data;
    EXPECT_EQ(std::string(moved.c_str()), std::string(80, 's'));
    String target("x");
    target = std::move(moved);
    target += '!';
    EXPECT_EQ(std::string(target.c_str()), std::string(80, 's') + "!");
    expectTerminated(target);
}

TEST(String, ZeroBytesCountInTheLength) {
    String s("ab");
    s += '\0';
    EXPECT_EQ(s.length, 3u);
    s += "cd";  // appended after the zero byte
    EXPECT_EQ(s.length, 5u);
    // Six bytes are compared: the five of the text and the zero after them.
    EXPECT_EQ(std::memcmp(s.data, "ab\0cd", 6), 0);
    String copy(s);
    EXPECT_EQ(copy.length, 5u);
    EXPECT_EQ(std::memcmp(copy.data, "ab\0cd", 6), 0);
    String exact("x\0y", 3);
    EXPECT_EQ(exact.length, 3u);
    EXPECT_EQ(exact.data[3], 0);
    EXPECT_EQ((exact + "z").length, 4u);  // the left side counts by length, the right one up to its zero
}

TEST(String, AssignmentAndAppendingKeepTheText) {
    String s("abc");
    s = s;
    EXPECT_EQ(s, "abc");

    s += s.data; // appending a string to itself reads it before the old buffer goes
    EXPECT_EQ(s, "abcabc");
    s += 'd';
    EXPECT_EQ(s, "abcabcd");
    expectTerminated(s);

    String path = String("Data/") + "pack" + String("/") + "file.xml";
    EXPECT_EQ(path, "Data/pack/file.xml");
    EXPECT_EQ("x" + String("y"), "xy");
    EXPECT_EQ(String::repeat('-', 3), "---");
    EXPECT_EQ(String::repeat('-', 0), "");
}

TEST(String, ComparesLikeStrcmp) {
    EXPECT_LT(String("B"), String("a"));
    EXPECT_LT(String("ab"), String("abc"));
    // 0xE9 is 233 and z is 122. As a signed char the first would be negative and sort before z.
    EXPECT_GT(String("\xe9"), String("z")); // bytes compare unsigned
    std::map<String, int> byName{{String("b"), 2}, {String("a"), 1}};
    EXPECT_EQ(byName.begin()->second, 1);
}

TEST(String, Substr) {
    // The count is cut to what is left, even when position plus count overflows: 3 + 0xFFFFFFFF
    // wraps to 2 in 32 bits. A position equal to the length gives an empty string, and one beyond
    // it gives the text "err".
    struct Case { unsigned position, count; const char* expected; };
    const Case cases[] = {
        {3, 0xFFFFFFFFu, ""}, {4, 0xFFFFFFFFu, "err"}, {1, 100, "bc"},
        {0, 0, ""}, {0, 0xFFFFFFFFu, "abc"}, {1, 1, "b"}, {2, 0xFFFFFFF0u, "c"},
    };
    const String abc("abc");
    for (const Case& c : cases) {
        String got = abc.substr(c.position, c.count);
        EXPECT_EQ(got, c.expected) << c.position << "," << c.count;
        expectTerminated(got);
    }
}

TEST(String, Split) {
    using V = std::vector<std::string>;
    // Empty text has no pieces at all. Leading and doubled commas give empty pieces, but a comma
    // at the end adds none, so a lone comma gives one empty piece and not two.
    EXPECT_EQ(pieces(""), V{});
    EXPECT_EQ(pieces("a,b"), (V{"a", "b"}));
    EXPECT_EQ(pieces("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(pieces(",a"), (V{"", "a"}));
    EXPECT_EQ(pieces("a,"), (V{"a"}));
    EXPECT_EQ(pieces(","), (V{""}));
    EXPECT_EQ(pieces("abc"), (V{"abc"}));
}

TEST(String, NumberPairsAndTriples) {
    // Numbers that are absent or unreadable become 0, and blanks around a number are accepted.
    struct Pair { const char* text; float x, y; };
    const Pair floats[] = {{"1.5", 1.5f, 0}, {"1.5,2", 1.5f, 2}, {",2", 0, 2},
                           {" 3 , -4.25", 3, -4.25f}, {"abc,7", 0, 7}, {"", 0, 0}};
    for (const Pair& p : floats) {
        Vector2D v = String(p.text).toFloatPair();
        EXPECT_EQ(v.x, p.x) << p.text;
        EXPECT_EQ(v.y, p.y) << p.text;
    }

    struct Short { const char* text; int16_t x, y; };
    // Values are cut to whole numbers and then to 16 bits: 70000 - 65536 is 4464, 65535 becomes -1
    // and 1.9 becomes 1.
    const Short shorts[] = {{"70000,5", 4464, 5}, {"12", 12, 0}, {"-3,x", -3, 0}, {"1.9,65535", 1, -1}};
    for (const Short& s : shorts) {
        ScreenPoint p = String(s.text).toShortPair();
        EXPECT_EQ(p.x, s.x) << s.text;
        EXPECT_EQ(p.y, s.y) << s.text;
    }

    struct Triple { const char* text; float x, y, z; };
    // A fourth number is ignored, and exponents are understood: -1e2 is -100.
    const Triple triples[] = {{"1,2", 1, 2, 0}, {"1,2,3,4", 1, 2, 3}, {"7", 7, 0, 0},
                              {",,3", 0, 0, 3}, {"0.5,-1e2,2.5", 0.5f, -100, 2.5f}};
    for (const Triple& t : triples) {
        Vector3D v = String(t.text).toVector3D();
        EXPECT_EQ(v.x, t.x) << t.text;
        EXPECT_EQ(v.y, t.y) << t.text;
        EXPECT_EQ(v.z, t.z) << t.text;
    }
}

TEST(String, FormatHasNoLengthLimit) {
    std::string big(5000, 'x');
    String s = String::format("[%s|%d]", big.c_str(), 42);
    // Beside the 5000 characters there are two brackets, the bar and the two digits of 42, which
    // makes 5 more.
    EXPECT_EQ(s.length, big.size() + 5);
    EXPECT_EQ(std::string(s.c_str()), "[" + big + "|42]");
    EXPECT_EQ(String::format("%.8x", 0xABCu), "00000abc");
    EXPECT_EQ(String::format(""), "");
}
