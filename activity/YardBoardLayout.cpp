/*
 * Turns a yard file into the layout the board is built from. The reading entry point opens the
 * file, parses it and hands the document to a separate step that walks the skin element's
 * children. Each number passes through a helper that forces it into the 16-bit pixel range, and
 * one shared counter records how many values were out of range or not numbers. The entry point
 * reports that count once, after the whole document is read.
 */
#include "activity/YardBoardLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "activity/ActivityFile.h"
#include "foundation/DataFiles.h"
#include "foundation/XMLNode.h"

namespace {

// Adds 0.5 and drops the fraction towards zero: 12.6 gives 13, -2.6 becomes -2.1 and gives -2. NaN
// and the range are dealt with before the cast, because converting a float that int16_t cannot
// hold is undefined.
float wholePixel(float value) {
    if (std::isnan(value)) return 0.0f;
    float shifted = value + 0.5f;
    if (shifted >= 32767.0f) return 32767.0f;
    if (shifted <= -32768.0f) return -32768.0f;
    return float(int16_t(shifted));
}

// A size, corner or length within the limit; counts the values it changes.
float bounded(float value, uint32_t& held) {
    if (std::isnan(value)) {
        ++held;
        return 0.0f;
    }
    // Infinity fails this test and is held by its sign below.
    if (std::fabs(value) <= YardBoardLayout::Limit) return value;
    ++held;
    return value > 0 ? YardBoardLayout::Limit : -YardBoardLayout::Limit;
}

Vector2D bounded(const Vector2D& value, uint32_t& held) {
    const float x = bounded(value.x, held);
    return Vector2D(x, bounded(value.y, held));
}

// A position beyond 16 bits is held by wholePixels; here it is only counted.
void countBeyond16Bits(const Vector2D& value, uint32_t& held) {
    // The bounds match the cast's truncation: -32769 shifts to -32768.5, which still gives -32768
    // and is not counted. NaN fails both comparisons, so the negated test counts it.
    for (float c : {value.x, value.y})
        if (!(c + 0.5f < 32768.0f && c + 0.5f > -32769.0f)) ++held;
}

}  // namespace

Vector2D YardBoardLayout::wholePixels(const Vector2D& value) {
    return Vector2D(wholePixel(value.x), wholePixel(value.y));
}

YardBoardLayout YardBoardLayout::read(const XMLNode& yardElement) {
    const String& file = yardElement.getAttribute("file");
    const String& pack = yardElement.getAttribute("pack");
    std::unique_ptr<FileStream> stream(openDataFile(pack, "Activities/" + file));
    if (!stream) {
        std::printf("Could not open yard file %s::%s\n", pack.c_str(), file.c_str());
        std::fflush(stdout);
        return YardBoardLayout();
    }
    // Both pointers own their objects, so the stream is released even when parsing throws.
    std::unique_ptr<XMLNode> document(XMLNode::fromStream(*stream, false, 0, ""));
    YardBoardLayout layout = fromDocument(*document);
    if (layout.heldValues) {
        std::printf("Yard file %s::%s: %u of its sizes, positions or lengths lie beyond %d pixels and are held "
                    "at the limit\n",
                    pack.c_str(), file.c_str(), unsigned(layout.heldValues), int(Limit));
        std::fflush(stdout);
    }
    return layout;
}

YardBoardLayout YardBoardLayout::fromDocument(const XMLNode& document) {
    YardBoardLayout layout;
    const XMLNode* skin = document.getChild("skin", "*", true);
    if (!skin) return layout;
    // A reference into the result, so the helpers' increments reach the caller.
    uint32_t& held = layout.heldValues;
    // Children may come in any order; a repeated background or table overwrites the values of the
    // earlier one, while tracks accumulate.
    for (const XMLNode* child : skin->children) {
        if (child->type != XMLNODE_ELEMENT) continue;
        const String& name = child->qualifiedName;
        if (name == "background") {
            layout.hasBackground = true;
            layout.backgroundKey = hashPackFile(child->getAttribute("pack"), "/Textures/" + child->getAttribute("file"));
            layout.size = bounded(child->getAttribute("size").toFloatPair(), held);
        } else if (name == "departures") {
            layout.departuresMin = bounded(child->getAttribute("min").toFloatPair(), held);
            layout.departuresMax = bounded(child->getAttribute("max").toFloatPair(), held);
        } else if (name == "arrivals") {
            layout.arrivalsMin = bounded(child->getAttribute("min").toFloatPair(), held);
            layout.arrivalsMax = bounded(child->getAttribute("max").toFloatPair(), held);
        } else if (name == "track") {
            YardBoardTrackLayout track;
            track.code = child->getAttribute("code");
            const Vector2D position = child->getAttribute("position").toFloatPair();
            // Counted on the raw value, since rounding hides that it was out of range.
            countBeyond16Bits(position, held);
            track.position = wholePixels(position);
            // Text without a leading number gives 0, which drawDirection() treats as rightwards.
            track.direction = int8_t(std::strtol(child->getAttribute("direction").c_str(), nullptr, 10));
            track.length = bounded(ActivityFile::number(child->getAttribute("length")), held);
            layout.tracks.push_back(track);
        }
    }
    return layout;
}
