#pragma once
// The drawing of a yard board as its yard file describes it (the first "skin"
// element of the document): picture, size, the two tables and the tracks.
// Track codes are kept as text; the board looks them up in its yard and
// leaves out the ones the yard does not know.
#include <cstdint>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"

class XMLNode;

struct YardBoardTrackLayout {
    String code;         // the yard track's code
    Vector2D position;   // start, whole pixels from the board's top-left corner
    int8_t direction = 0;  // 1 drawn towards the right, -1 towards the left
    float length = 0.0f;   // drawn length in pixels

    // The direction the board draws and hit-tests with: any negative value
    // counts as -1, anything else (also a missing 0) as 1.
    int8_t drawDirection() const { return direction < 0 ? -1 : 1; }
};

struct YardBoardLayout {
    // Sizes, table corners, track positions and lengths mean nothing beyond
    // this many pixels (a pointer position is 16-bit): they are held there,
    // and a value that is not a number reads as 0.
    static constexpr float Limit = 32767.0f;

    bool hasBackground = false;
    FileKey backgroundKey = 0;  // "/Textures/" + file of the picture's pack
    Vector2D size;              // board width and height in pixels
    Vector2D departuresMin, departuresMax;
    Vector2D arrivalsMin, arrivalsMax;
    std::vector<YardBoardTrackLayout> tracks;  // in layout order; a code may repeat
    uint32_t heldValues = 0;    // values read beyond the limit, or not numbers

    // The layout of the file named by the "yard" element's "file" and "pack"
    // ("Activities/" + file). A file that cannot be opened prints "Could not
    // open yard file %s::%s" and gives an empty layout; a document that is not
    // well-formed raises the reader's XMLError. Values held at the limit are
    // counted in one line naming the file.
    static YardBoardLayout read(const XMLNode& yardElement);
    // The layout of a parsed yard document; empty without a "skin" element.
    static YardBoardLayout fromDocument(const XMLNode& document);
    // A "position" value: each coordinate + 0.5 with the fraction dropped,
    // kept within 16 bits.
    static Vector2D wholePixels(const Vector2D& value);
};
