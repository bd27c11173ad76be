/*
 * Feeds small XML texts to the yard board's layout reader and compares the resulting fields with
 * values worked out by hand. Texts held in memory go through fromDocument, while the last test
 * writes files below a temporary directory and names them in a yard element for read. Together the
 * cases settle which elements count, what absent or extreme attributes turn into, and which
 * failures give an empty layout, a printed line or an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "activity/YardBoardLayout.h"
#include "fixtures/TempDir.h"
#include "foundation/XMLNode.h"

namespace {

// The parsed document is destroyed on return, so a layout has to own whatever it keeps from it.
YardBoardLayout layoutOf(const char* xml) {
    std::unique_ptr<XMLNode> doc(XMLNode::fromText(xml, false, 0));
    return YardBoardLayout::fromDocument(*doc);
}

// Returns the document, not the element: callers take children[0] and must keep the owner alive
// while they use it. Both values are pasted in unescaped, so they cannot hold quotes, ampersands
// or angle brackets.
std::unique_ptr<XMLNode> yardElement(const char* pack, const char* file) {
    std::string xml = std::string("<yard pack=\"") + pack + "\" file=\"" + file + "\"/>";
    return std::unique_ptr<XMLNode>(XMLNode::fromText(xml.c_str(), false, 0));
}

}  // namespace

TEST(YardBoardLayout, ReadsTheSkinOfTheYardFile) {
    YardBoardLayout l = layoutOf(R"(<yardfile>
        <track code="outside" position="1,1" direction="1" length="5"/>
        <layout><skin>
          <background pack="Depot" file="board.png" size="800,600"/>
          <departures min="10,20" max="300,200"/>
          <arrivals min="310,20" max="600.5,200"/>
          <track code="T1" position="10.4,20.6" direction="-1" length="250.5" marker="M1"/>
          <group><track code="nested"/></group>
          <Track code="case"/>
          <track code="T1" position="-2.7,3" direction="1"/>
          <background pack="Depot" file="later.png" size="640"/>
        </skin></layout>
        <skin><track code="second skin"/></skin>
      </yardfile>)");
    EXPECT_TRUE(l.hasBackground);
    EXPECT_EQ(l.backgroundKey, hashPackFile("Depot", "/Textures/later.png")) << "the later background wins";
    EXPECT_FLOAT_EQ(l.size.x, 640.0f);
    // The earlier background's 600 must not survive: the later element replaces the size as a
    // whole.
    EXPECT_FLOAT_EQ(l.size.y, 0.0f) << "a size without a comma has no height";
    EXPECT_FLOAT_EQ(l.departuresMin.y, 20.0f);
    EXPECT_FLOAT_EQ(l.departuresMax.x, 300.0f);
    EXPECT_FLOAT_EQ(l.arrivalsMin.x, 310.0f);
    // Table corners keep their fraction, unlike the track positions below, where 10.4,20.6 becomes
    // 10,21.
    EXPECT_FLOAT_EQ(l.arrivalsMax.x, 600.5f);
    // Only direct children of the first skin, by exact name; a repeated code is drawn twice.
    ASSERT_EQ(l.tracks.size(), 2u);
    EXPECT_EQ(l.tracks[0].code, "T1");
    EXPECT_FLOAT_EQ(l.tracks[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(l.tracks[0].position.y, 21.0f);
    EXPECT_EQ(l.tracks[0].direction, -1);
    EXPECT_FLOAT_EQ(l.tracks[0].length, 250.5f);
    EXPECT_EQ(l.tracks[1].code, "T1");
    EXPECT_FLOAT_EQ(l.tracks[1].position.x, -2.0f);
    EXPECT_FLOAT_EQ(l.tracks[1].position.y, 3.0f);
    EXPECT_FLOAT_EQ(l.tracks[1].length, 0.0f);
}

TEST(YardBoardLayout, MissingPartsGiveAnEmptyBoard) {
    // The first text has no skin at all, the second an empty one; both must leave every field
    // checked here at zero.
    for (const char* xml : {"<yardfile><track code=\"T1\"/></yardfile>", "<skin/>"}) {
        YardBoardLayout l = layoutOf(xml);
        EXPECT_FALSE(l.hasBackground) << xml;
        EXPECT_EQ(l.backgroundKey, 0u);
        EXPECT_FLOAT_EQ(l.size.x + l.size.y, 0.0f);
        EXPECT_FLOAT_EQ(l.departuresMax.x + l.arrivalsMax.y, 0.0f);
        EXPECT_TRUE(l.tracks.empty());
    }
    // A background without attributes still sets hasBackground, so the flag tells that the element
    // exists, not that it names a picture.
    YardBoardLayout bare = layoutOf("<skin><track code=\"T\"/><background/></skin>");
    ASSERT_EQ(bare.tracks.size(), 1u);
    EXPECT_EQ(bare.tracks[0].direction, 0);
    EXPECT_FLOAT_EQ(bare.tracks[0].position.x, 0.0f);
    EXPECT_TRUE(bare.hasBackground);
    EXPECT_FLOAT_EQ(bare.size.x, 0.0f);
}

TEST(YardBoardLayout, WholePixelsAndDirections) {
    // The negative cases fit adding a half and cutting toward zero: -2.7 gives -2.2, then -2, not
    // the nearer -3. Huge values stop at the signed 16-bit limits, and NaN becomes 0.
    struct Case {
        float in, out;
    } cases[] = {{10.4f, 10.0f}, {20.6f, 21.0f}, {-2.7f, -2.0f}, {-0.4f, 0.0f},
                 {1e9f, 32767.0f}, {-1e9f, -32768.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(YardBoardLayout::wholePixels(Vector2D(c.in, 0)).x, c.out) << c.in;

    // The stored direction is the number as it fits in eight signed bits, so 255 wraps to -1 and
    // is drawn leftwards. Drawing uses only the sign, with 0 counting as rightwards.
    struct Dir {
        const char* text;
        int8_t stored, drawn;
    } dirs[] = {{"1", 1, 1}, {"-1", -1, -1}, {"", 0, 1}, {"2", 2, 1}, {"-5", -5, -1}, {"255", -1, -1}};
    for (const Dir& d : dirs) {
        std::string xml = std::string("<skin><track direction=\"") + d.text + "\"/></skin>";
        YardBoardLayout l = layoutOf(xml.c_str());
        EXPECT_EQ(l.tracks[0].direction, d.stored) << d.text;
        EXPECT_EQ(l.tracks[0].drawDirection(), d.drawn) << d.text;
    }
}

TEST(YardBoardLayout, ReadsTheFileNamedByTheYardElement) {
    TempDir dir;
    dir.writeFile("Data/Depot/Activities/yard.xml", "<yard><skin><track code=\"A\"/></skin></yard>");
    YardBoardLayout l = YardBoardLayout::read(*yardElement("Depot", "yard.xml")->children[0]);
    ASSERT_EQ(l.tracks.size(), 1u);
    EXPECT_EQ(l.tracks[0].code, "A");

    testing::internal::CaptureStdout();
    YardBoardLayout missing = YardBoardLayout::read(*yardElement("Depot", "none.xml")->children[0]);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not open yard file Depot::none.xml\n"),
              std::string::npos);
    EXPECT_TRUE(missing.tracks.empty());
    EXPECT_FALSE(missing.hasBackground);

    // A name leading out of the pack is refused like a missing file.
    dir.writeFile("Data/Other/secret.xml", "<skin><track code=\"X\"/></skin>");
    // Only one stdout capture may be open at a time, so it is closed below even though its text is
    // not used.
    testing::internal::CaptureStdout();
    // From Data/Depot/Activities this path leads to the file just written, so the empty result
    // cannot come from a file that does not exist.
    EXPECT_TRUE(YardBoardLayout::read(*yardElement("Depot", "../../Other/secret.xml")->children[0]).tracks.empty());
    testing::internal::GetCapturedStdout();

    // Sizes, corners, positions and lengths beyond any screen are held at the
    // limit and counted in one line naming the file.
    dir.writeFile("Data/Depot/Activities/far.xml",
                  "<yard><skin><background size=\"3e9,nan\"/><departures min=\"-3e9,0\" max=\"300,200\"/>"
                  "<track code=\"A\" position=\"40000,1\" length=\"inf\"/></skin></yard>");
    testing::internal::CaptureStdout();
    YardBoardLayout far = YardBoardLayout::read(*yardElement("Depot", "far.xml")->children[0]);
    // Comparing the whole output also proves that the held values share one line instead of
    // printing one each.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Yard file Depot::far.xml: 4 of its sizes, positions or lengths lie beyond 32767 pixels and are held "
              "at the limit\n");
    EXPECT_FLOAT_EQ(far.size.x, 32767.0f);
    EXPECT_FLOAT_EQ(far.size.y, 0.0f);
    // The reader's lower limit is -32767, one short of the -32768 that wholePixels allows by
    // itself.
    EXPECT_FLOAT_EQ(far.departuresMin.x, -32767.0f);
    EXPECT_FLOAT_EQ(far.departuresMax.x, 300.0f);
    EXPECT_FLOAT_EQ(far.tracks[0].position.x, 32767.0f);
    EXPECT_FLOAT_EQ(far.tracks[0].length, 0.0f) << "not a usable number: 0, as any length reads";

    dir.writeFile("Data/Depot/Activities/broken.xml", "<yard>\n<skin></yard>");
    try {
        YardBoardLayout::read(*yardElement("Depot", "broken.xml")->children[0]);
        ADD_FAILURE() << "a broken yard file must raise XMLError";
    } catch (const XMLError& e) {
        EXPECT_EQ(e.code, XMLERROR_PARSE);
        EXPECT_EQ(e.line, 2);
    }
}
