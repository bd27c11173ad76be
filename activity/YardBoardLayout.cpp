#include "activity/YardBoardLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "activity/ActivityFile.h"
#include "foundation/DataFiles.h"
#include "foundation/XMLNode.h"

namespace {

float wholePixel(float value) {
    if (std::isnan(value)) return 0.0f;
    float shifted = value + 0.5f;
    if (shifted >= 32767.0f) return 32767.0f;
    if (shifted <= -32768.0f) return -32768.0f;
    return float(int16_t(shifted));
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
    std::unique_ptr<XMLNode> document(XMLNode::fromStream(*stream, false, 0, ""));
    return fromDocument(*document);
}

YardBoardLayout YardBoardLayout::fromDocument(const XMLNode& document) {
    YardBoardLayout layout;
    const XMLNode* skin = document.getChild("skin", "*", true);
    if (!skin) return layout;
    for (const XMLNode* child : skin->children) {
        if (child->type != XMLNODE_ELEMENT) continue;
        const String& name = child->qualifiedName;
        if (name == "background") {
            layout.hasBackground = true;
            layout.backgroundKey = hashPackFile(child->getAttribute("pack"), "/Textures/" + child->getAttribute("file"));
            layout.size = child->getAttribute("size").toFloatPair();
        } else if (name == "departures") {
            layout.departuresMin = child->getAttribute("min").toFloatPair();
            layout.departuresMax = child->getAttribute("max").toFloatPair();
        } else if (name == "arrivals") {
            layout.arrivalsMin = child->getAttribute("min").toFloatPair();
            layout.arrivalsMax = child->getAttribute("max").toFloatPair();
        } else if (name == "track") {
            YardBoardTrackLayout track;
            track.code = child->getAttribute("code");
            track.position = wholePixels(child->getAttribute("position").toFloatPair());
            track.direction = int8_t(std::strtol(child->getAttribute("direction").c_str(), nullptr, 10));
            track.length = ActivityFile::number(child->getAttribute("length"));
            layout.tracks.push_back(track);
        }
    }
    return layout;
}
