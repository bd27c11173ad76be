/*
 * Builds in-memory mesh descriptions and checks a loaded mesh against them. simpleLevel makes one
 * level, smallBody wraps one in a named body, and fullBody fills in many records with differing
 * values, embedding a smallBody as a part. A test is expected to write such a body out, load it,
 * and pass the mesh, the same body and the format version to expectSameMesh. That function walks
 * both sides in step, hands nested records to the smaller expect helpers, and calls itself for
 * embedded part meshes. The expected values come from the description, adjusted where loading is
 * meant to change or drop something.
 */
#pragma once
// Mesh descriptions shared by the mesh tests, and a field-by-field
// comparison of a loaded mesh with the description it was written from.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/MeshWriter.h"
#include "render/MaterialAtlas.h"
#include "render/MaterialCanvas.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"
#include "render/MeshMovingPart.h"
#include "render/SubMesh.h"

namespace meshtest {

using namespace MeshWriter;

// A level of count quads' worth of vertices with a triangle list over them.
inline Level simpleLevel(uint32_t vertexSize, uint32_t indexSize, uint32_t vertices = 4) {
    // The two triangles are 0,1,2 and 2,1,vertices-1, so vertices must be at least 3. With 4 they
    // form a quad; with 5 the last index is 4 and vertex 3 is unreferenced; with 3 the second
    // triangle is 2,1,2 and has no area, though the list still holds six indices.
    Level level;
    level.vertexSize = vertexSize;
    level.vertexData = makeVertices(vertices, vertexSize);
    level.indexSize = indexSize;
    std::vector<uint32_t> indices = {0, 1, 2, 2, 1, vertices - 1};
    // Any indexSize other than 2 gets 32-bit data while level.indexSize keeps the value passed, so
    // callers should pass 2 or 4. In the 16-bit case vertices-1 must fit in uint16_t, or it is cut
    // short here.
    if (indexSize == 2) level.indexData = makeIndices16(std::vector<uint16_t>(indices.begin(), indices.end()));
    else level.indexData = makeIndices32(indices);
    Material plain;
    plain.name = "plain";
    // The range covers the whole level: 2 primitives of 3 indices use up the six indices from
    // start index 0.
    plain.ranges.push_back({1, vertices, 0, 2, 0});
    level.materials.push_back(plain);
    return level;
}

// The smallest body with something to draw: one level of 64-byte vertices with 16-bit indices. It
// has no sub-meshes, which is what ends the recursion in expectSameMesh when it is used as an
// embedded part.
inline Body smallBody(const std::string& name) {
    Body body;
    body.text1 = name;
    body.levels.push_back(simpleLevel(64, 2));
    return body;
}

// Every kind of record the format has, with distinct values.
inline Body fullBody(uint64_t partKey, uint64_t lampKey) {
    // The keys are only stored in the records, so a caller that wants parts or lamps resolved must
    // supply keys its own setup knows. partKey is used by two parts in different variants. Values
    // differ between neighbouring fields so that a swapped or shifted read shows up as a mismatch.
    Body b;
    b.text1 = "one";
    b.text2 = "two";
    // An empty string between filled ones checks that it takes up its own place and does not shift
    // text4.
    b.text3 = "";
    b.text4 = "four";
    b.animationKey = 0x1111222233334444ull;
    b.length = 12.5f;
    b.centre = {1, 2, 3};
    b.radius = 7.25f;
    b.reserved8 = 9;
    b.palette[0] = 1; b.palette[1] = 2; b.palette[2] = 3; b.palette[3] = 4;
    b.normalMapDistance = 30.0f;

    // Five vertices rather than the default four make the last index 4 and give this level a
    // different vertex count from the second one.
    Level first = simpleLevel(64, 2, 5);
    first.detail0 = 1; first.detail1 = 2; first.minDetail = 3;
    first.distance0 = 10; first.distance1 = 20; first.maxDistance = 100;
    first.reserved = 0xABCD;
    first.unbatched = 1;
    Material display;
    display.colourTexture = 0x0000000100000002ull;
    display.normalTexture = 0x0000000100000003ull;
    display.name = "display";
    display.blendMode = 15;
    // expectMaterial has no check for the extra flag bits, here or on the atlas state. They can
    // fail a test only by upsetting fields that are compared.
    display.extraFlagBits = 0x80;
    Atlas atlas;
    atlas.columns = 8; atlas.rows = 4; atlas.columnMajor = 1;
    AtlasState digits;
    // Negative numbers are mixed with distinct positive ones, so that both swapped fields and a
    // lost sign fail in expectSourceA.
    digits.a = SourceA{"number", 2, 3, 10, 4, -1};
    digits.b = SourceB{"flap", "dest", 0.25f, {5, 6}};
    SourceC scroll;
    scroll.baseSource = SourceA{"base", -1, 0, 1, 2, 3};
    scroll.scrollSource = SourceA{"text", 1, 8, 4, 5, 6};
    scroll.scrollTexture = 0x0000000100000004ull;
    scroll.scrollColumns = 16; scroll.scrollRows = 2;
    scroll.name = "scroller";
    scroll.holdTime = 1.5f; scroll.moveTime = 2.5f;
    digits.c = scroll;
    digits.d = SourceD{"cycle", 0.5f, 0.125f, 1};
    digits.extraFlagBits = 0x21; // ignored bits 0 and 5
    digits.conditions = {Condition::ofInt("mode", 0, 2), Condition::ofString("line", 1, "U4")};
    digits.rules = {{"dest", 0, 12, 3}, {"dest", 1, 0, 7}};
    atlas.states.push_back(digits);
    // The first state has all four sources and this one only the last, so the comparison sees each
    // of the first three both present and absent.
    AtlasState bare;
    bare.d = SourceD{"only", 1, 2, 0};
    atlas.states.push_back(bare);
    display.atlas = atlas;
    Canvas canvas;
    canvas.width = 256; canvas.height = 128;
    // The qualifier is needed because the render headers declare a global CanvasLayer, and the
    // using directive makes the writer's type visible beside it; the bare name would be ambiguous.
    MeshWriter::CanvasLayer cells;
    cells.kind = 0; cells.texture = 0x0000000100000005ull;
    cells.x = 1; cells.y = 2; cells.sourceX = 3; cells.sourceY = 4;
    cells.gridPlacement = 1; cells.drawAll = 1;
    cells.cellWidth = 16; cells.cellHeight = 24; cells.columns = 10; cells.rows = 3; cells.columnMajor = 1;
    cells.variable = "";
    // One state carries a condition and the next has an empty list, so a condition count of zero
    // is covered too.
    cells.states = {{4, {Condition::ofUInt("bits", 6, 4)}}, {5, {}}};
    MeshWriter::CanvasLayer needle;
    needle.kind = 1; needle.texture = 0;
    needle.variable = "speed"; needle.baseAngle = -1.5f; needle.valuePerTurn = 120;
    canvas.layers = {cells, needle};
    display.canvas = canvas;
    display.diffuse = 0xFF102030; display.ambient = 0xFF405060;
    display.emissive = 0x01020304; display.specular = 0x80808080;
    display.power = 16;
    // The 999s lie far outside this level's 5 vertices and 6 indices, so this range must keep
    // primitive 0. It must still be loaded unchanged, since expectRanges compares the whole list.
    display.ranges = {{1, 5, 77, 2, 0}, {0, 999, 0, 999, 999}}; // primitive 0 is never drawn
    // One triangle from start index 3 is the second half of the six indices.
    display.sortedRanges = {{2, 5, 0, 1, 3}};
    first.materials.push_back(display);
    b.levels.push_back(first);
    // The second level uses the other index width and another vertex size, so sizes must be taken
    // per level: 3 vertices of 72 bytes and 6 indices of 4 bytes.
    b.levels.push_back(simpleLevel(72, 4, 3));

    b.collision = {{42, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0.5f, 1}}};
    // expectSameMesh does not compare skippedA, skippedB or the body's reserved value. Giving them
    // non-zero values matters only if they disturb the fields that are compared.
    b.skippedA = 2;
    b.pick = {{1, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {0, 0, 0}},
              {2, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {1, 1, 1}}};
    b.skippedB = 1;
    b.reserved = 0x7777;

    SubMesh doors;
    doors.name = "doors"; doors.flags = 3; doors.key = 5; doors.defaultVariant = 1;
    Variant open;
    open.id = 1; open.name = "open";
    Part embedded;
    embedded.flags = 1;
    embedded.embedded.push_back(smallBody("inner"));
    Part keyed;
    // Bit 1 selects a part referred to by key, and 0x10 makes the expected loaded flag 0 instead
    // of 1.
    keyed.flags = 2 | 0x10;
    keyed.key = partKey;
    keyed.offset = {1, 0, 0};
    Part nothing;
    nothing.flags = 0x40; // neither bit 0 nor bit 1: one byte, no part
    // The part that yields nothing stands between two real ones, so three described parts must
    // load as two, with keyed at index 1.
    open.parts = {embedded, nothing, keyed};
    Variant closed;
    closed.id = 2; closed.name = "closed";
    // The same key as in the other variant, but without 0x10 and with the offset left at its
    // default, so the other outcome of the flag test is covered.
    Part keyedAtOrigin;
    keyedAtOrigin.flags = 2;
    keyedAtOrigin.key = partKey;
    closed.parts = {keyedAtOrigin};
    doors.variants = {open, closed};
    b.subMeshes.push_back(doors);

    // Lamps are compared with the mesh's movingParts, in the same order.
    Lamp lamp;
    lamp.name = "headlight"; lamp.key = 2; lamp.mesh = lampKey; lamp.colour = 0xFFFFEE00;
    lamp.initialValue = 0.5f; lamp.delay = 1; lamp.reserved = 3; lamp.duration = 2;
    lamp.position = {0.5f, 1, -2}; lamp.angles = {0, 3.14f, 0}; lamp.scale = {1, 1, 2};
    lamp.states = {{1.0f, {Condition::ofBool("lights", 0, true)}}, {0.0f, {}}};
    b.lamps.push_back(lamp);

    b.sounds = {{1, 0x0000000200000001ull, 50, {1, 2}}};
    return b;
}

inline void expectVec(const Vector3D& got, const Vec3& want) {
    // Exact equality, with no tolerance: a loaded float must have the very value that was written.
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

inline void expectConditions(const MeshConditionList& got, const std::vector<Condition>& want) {
    // The sizes must agree before the loop indexes got. As with each ASSERT in these helpers, a
    // failure returns from this function only, so the caller carries on with its next field.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const MeshCondition& c = got.conditions[i];
        EXPECT_EQ(std::string(c.variable.c_str()), want[i].variable);
        EXPECT_EQ(c.compare, want[i].compare);
        // Type numbers above 5 are expected to load as type 0; a described type 6 must come back
        // as 0, while 3 stays 3. For types 0 and 3 only the type is checked, not the value.
        uint8_t type = want[i].type <= 5 ? want[i].type : 0;
        EXPECT_EQ(c.value.type, type);
        if (type == 1 || type == 2) { EXPECT_EQ(c.value.toUInt(), want[i].raw); }
        // Only a raw value of exactly 1 counts as true; a raw 2 would be expected to read as
        // false.
        if (type == 4) { EXPECT_EQ(c.value.toBool(), want[i].raw == 1); }
        if (type == 5) { EXPECT_EQ(std::string(c.value.toString().c_str()), want[i].text); }
    }
}

inline void expectSourceA(const AtlasSourceA& got, const SourceA& want) {
    EXPECT_EQ(std::string(got.variable.c_str()), want.variable);
    EXPECT_EQ(got.digitPosition, want.digitPosition);
    EXPECT_EQ(got.digitWidth, want.digitWidth);
    EXPECT_EQ(got.blankCell, want.blankCell);
    EXPECT_EQ(got.cellOffset, want.cellOffset);
    EXPECT_EQ(got.valueOffset, want.valueOffset);
}

inline void expectRanges(const std::vector<MeshDrawRange>& got, const std::vector<DrawRange>& want) {
    // Order matters as well as number, since ranges are matched by index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].primitive, want[i].primitive);
        EXPECT_EQ(got[i].vertexCount, want[i].vertexCount);
        EXPECT_EQ(got[i].reserved, want[i].reserved);
        EXPECT_EQ(got[i].primitiveCount, want[i].primitiveCount);
        EXPECT_EQ(got[i].startIndex, want[i].startIndex);
    }
}

inline void expectMaterial(const Render::MeshMaterial& got, const Material& want, uint32_t version) {
    EXPECT_EQ(got.colourTextureKey, want.colourTexture);
    // Below version 2 the key must be 0 whatever the description says, so one body can serve for
    // several versions.
    EXPECT_EQ(got.normalTextureKey, version >= 2 ? want.normalTexture : 0u);
    EXPECT_EQ(std::string(got.name.c_str()), want.name);
    EXPECT_EQ(got.blendMode, want.blendMode);
    // A null pointer must go with an empty optional. Checking this first, and stopping on a
    // mismatch, is what allows both sides to be dereferenced below.
    ASSERT_EQ(got.atlas != nullptr, want.atlas.has_value());
    if (want.atlas) {
        const MaterialAtlas& a = *got.atlas;
        EXPECT_EQ(a.columns, want.atlas->columns);
        EXPECT_EQ(a.rows, want.atlas->rows);
        EXPECT_EQ(a.columnMajor, want.atlas->columnMajor);
        ASSERT_EQ(a.states.size(), want.atlas->states.size());
        for (size_t i = 0; i < a.states.size(); ++i) {
            const MaterialAtlasState& s = *a.states[i];
            const AtlasState& w = want.atlas->states[i];
            // The four presence checks come before any source is read, so a missing source ends
            // the comparison of this material instead of dereferencing null.
            ASSERT_EQ(s.sourceA != nullptr, w.a.has_value());
            ASSERT_EQ(s.sourceB != nullptr, w.b.has_value());
            ASSERT_EQ(s.sourceC != nullptr, w.c.has_value());
            ASSERT_EQ(s.sourceD != nullptr, w.d.has_value());
            if (w.a) expectSourceA(*s.sourceA, *w.a);
            if (w.b) {
                EXPECT_EQ(std::string(s.sourceB->positionVariable.c_str()), w.b->positionVariable);
                EXPECT_EQ(std::string(s.sourceB->targetVariable.c_str()), w.b->targetVariable);
                EXPECT_EQ(s.sourceB->secondsPerFlap, w.b->secondsPerFlap);
                EXPECT_EQ(s.sourceB->reserved[0], w.b->reserved[0]);
                EXPECT_EQ(s.sourceB->reserved[1], w.b->reserved[1]);
            }
            if (w.c) {
                expectSourceA(s.sourceC->baseSource, w.c->baseSource);
                expectSourceA(s.sourceC->scrollSource, w.c->scrollSource);
                EXPECT_EQ(s.sourceC->scrollTextureKey, w.c->scrollTexture);
                EXPECT_EQ(s.sourceC->scrollColumns, w.c->scrollColumns);
                EXPECT_EQ(s.sourceC->scrollRows, w.c->scrollRows);
                EXPECT_EQ(std::string(s.sourceC->name.c_str()), w.c->name);
                EXPECT_EQ(s.sourceC->holdTime, w.c->holdTime);
                EXPECT_EQ(s.sourceC->moveTime, w.c->moveTime);
            }
            if (w.d) {
                EXPECT_EQ(std::string(s.sourceD->name.c_str()), w.d->name);
                EXPECT_EQ(s.sourceD->frameTime, w.d->frameTime);
                EXPECT_EQ(s.sourceD->blendTime, w.d->blendTime);
                EXPECT_EQ(s.sourceD->pingPong, w.d->pingPong);
            }
            expectConditions(s.conditions, w.conditions);
            ASSERT_EQ(s.cellRules.size(), w.rules.size());
            for (size_t r = 0; r < w.rules.size(); ++r) {
                EXPECT_EQ(std::string(s.cellRules[r].name.c_str()), w.rules[r].name);
                EXPECT_EQ(s.cellRules[r].anyValue, w.rules[r].anyValue);
                EXPECT_EQ(s.cellRules[r].value, w.rules[r].value);
                EXPECT_EQ(s.cellRules[r].cell, w.rules[r].cell);
            }
        }
    }
    ASSERT_EQ(got.canvas != nullptr, want.canvas.has_value());
    if (want.canvas) {
        EXPECT_EQ(got.canvas->width, want.canvas->width);
        EXPECT_EQ(got.canvas->height, want.canvas->height);
        ASSERT_EQ(got.canvas->layers.size(), want.canvas->layers.size());
        for (size_t i = 0; i < want.canvas->layers.size(); ++i) {
            // The leading colons pick the renderer's global type; the writer's description of the
            // layer is on the next line.
            const ::CanvasLayer& l = *got.canvas->layers[i];
            const MeshWriter::CanvasLayer& w = want.canvas->layers[i];
            EXPECT_EQ(l.kind, w.kind);
            EXPECT_EQ(l.textureKey, w.texture);
            EXPECT_EQ(l.x, w.x);
            EXPECT_EQ(l.y, w.y);
            EXPECT_EQ(l.sourceX, w.sourceX);
            EXPECT_EQ(l.sourceY, w.sourceY);
            EXPECT_EQ(l.gridPlacement, w.gridPlacement);
            EXPECT_EQ(l.drawAll, w.drawAll);
            EXPECT_EQ(l.cellWidth, w.cellWidth);
            EXPECT_EQ(l.cellHeight, w.cellHeight);
            EXPECT_EQ(l.columns, w.columns);
            EXPECT_EQ(l.rows, w.rows);
            EXPECT_EQ(l.columnMajor, w.columnMajor);
            EXPECT_EQ(std::string(l.variable.c_str()), w.variable);
            EXPECT_EQ(l.baseAngle, w.baseAngle);
            EXPECT_EQ(l.valuePerTurn, w.valuePerTurn);
            ASSERT_EQ(l.states.size(), w.states.size());
            for (size_t s = 0; s < w.states.size(); ++s) {
                EXPECT_EQ(l.states[s].cell, w.states[s].cell);
                expectConditions(l.states[s].conditions, w.states[s].conditions);
            }
        }
    }
    EXPECT_EQ(got.diffuse, want.diffuse);
    EXPECT_EQ(got.ambient, want.ambient);
    EXPECT_EQ(got.emissive, want.emissive);
    EXPECT_EQ(got.specular, want.specular);
    EXPECT_EQ(got.power, want.power);
    expectRanges(got.ranges, want.ranges);
    expectRanges(got.sortedRanges, want.sortedRanges);
}

inline void expectTriangles(const std::vector<MeshTriangle>& got, const std::vector<Triangle>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The weights are compared per corner, so they must stay in step with the vertices.
        EXPECT_EQ(got[i].tag, want[i].tag);
        for (int k = 0; k < 3; ++k) {
            expectVec(got[i].vertices[k], want[i].v[k]);
            EXPECT_EQ(got[i].weights[k], want[i].weights[k]);
        }
    }
}

// Every field of the mesh against its description (part meshes by key).
inline void expectSameMesh(const Render::Mesh& mesh, const Body& b, uint32_t version) {
    // The version must be the one the bytes were written with, because the expected normal texture
    // key depends on it. A part given by key is checked by that key alone, without following it to
    // a mesh.
    EXPECT_EQ(std::string(mesh.text1.c_str()), b.text1);
    EXPECT_EQ(std::string(mesh.text2.c_str()), b.text2);
    EXPECT_EQ(std::string(mesh.text3.c_str()), b.text3);
    EXPECT_EQ(std::string(mesh.text4.c_str()), b.text4);
    EXPECT_EQ(mesh.animationKey, b.animationKey);
    EXPECT_EQ(mesh.length, b.length);
    expectVec(mesh.centre, b.centre);
    EXPECT_EQ(mesh.radius, b.radius);
    EXPECT_EQ(mesh.reserved8, b.reserved8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh.palette[i], b.palette[i]);
    EXPECT_EQ(mesh.normalMapDistance, b.normalMapDistance);

    ASSERT_EQ(mesh.levels.size(), b.levels.size());
    for (size_t i = 0; i < b.levels.size(); ++i) {
        const Render::MeshLevel& l = *mesh.levels[i];
        const Level& w = b.levels[i];
        EXPECT_EQ(l.detail0, w.detail0);
        EXPECT_EQ(l.detail1, w.detail1);
        EXPECT_EQ(l.minDetail, w.minDetail);
        EXPECT_EQ(l.distance0, w.distance0);
        EXPECT_EQ(l.distance1, w.distance1);
        EXPECT_EQ(l.maxDistance, w.maxDistance);
        EXPECT_EQ(l.reserved, w.reserved);
        EXPECT_EQ(l.vertexSize, w.vertexSize);
        // The loaded count is checked through the byte size: 5 vertices of 64 bytes must match 320
        // bytes of data. The contents of the vertex and index data are not compared.
        EXPECT_EQ((size_t)l.vertexCount * w.vertexSize, w.vertexData.size());
        EXPECT_EQ(l.indexSize, w.indexSize);
        EXPECT_EQ((size_t)l.indexCount * w.indexSize, w.indexData.size());
        EXPECT_EQ(l.unbatched, w.unbatched);
        // The mesh must be compared before anything creates its vertex stream; loading alone is
        // expected to leave it null.
        EXPECT_EQ(l.vertexStream, nullptr);
        ASSERT_EQ(l.materials.size(), w.materials.size());
        for (size_t m = 0; m < w.materials.size(); ++m) expectMaterial(*l.materials[m], w.materials[m], version);
    }
    expectTriangles(mesh.collisionTriangles, b.collision);
    expectTriangles(mesh.pickTriangles, b.pick);

    ASSERT_EQ(mesh.subMeshes.size(), b.subMeshes.size());
    for (size_t i = 0; i < b.subMeshes.size(); ++i) {
        const Render::SubMesh& s = *mesh.subMeshes[i];
        const SubMesh& w = b.subMeshes[i];
        EXPECT_EQ(std::string(s.name.c_str()), w.name);
        EXPECT_EQ(s.flags, w.flags);
        EXPECT_EQ(s.key(), w.key);
        EXPECT_EQ(s.defaultVariant(), w.defaultVariant);
        ASSERT_EQ(s.variants.size(), w.variants.size());
        for (size_t v = 0; v < w.variants.size(); ++v) {
            EXPECT_EQ(s.variants[v].id, w.variants[v].id);
            EXPECT_EQ(std::string(s.variants[v].name.c_str()), w.variants[v].name);
            // p counts loaded parts separately from the described ones, because described parts
            // without bit 0 or 1 have no loaded counterpart. For flags 1, 0x40 and 0x12 it goes 0
            // to 1, stays at 1, then reaches 2.
            size_t p = 0;
            for (const Part& part : w.variants[v].parts) {
                if (!(part.flags & 3)) continue;
                ASSERT_LT(p, s.variants[v].parts.size());
                const Render::SubMeshPart& got = s.variants[v].parts[p++];
                // The flag is the inverse of bit 0x10: flags 0x12 expect 0, flags 1 or 2 expect 1.
                EXPECT_EQ(got.flag, (part.flags & 0x10) ? 0 : 1);
                // Bit 0 is tested first, so a part with both low bits set is treated as embedded.
                // Its description must then hold at least one body, since front() is called on it.
                if (part.flags & 1) {
                    EXPECT_EQ(got.meshKey, 0u);
                    EXPECT_EQ(got.hasOffset, 0);
                    // Checked before the recursive call, which takes the mesh by reference.
                    ASSERT_NE(got.mesh, nullptr);
                    expectSameMesh(*got.mesh, part.embedded.front(), version);
                } else {
                    EXPECT_EQ(got.meshKey, part.key);
                    expectVec(got.offset, part.offset);
                    // hasOffset is expected to follow from the offset itself: {1, 0, 0} gives 1,
                    // all zeros give 0.
                    bool zero = part.offset.x == 0 && part.offset.y == 0 && part.offset.z == 0;
                    EXPECT_EQ(got.hasOffset, zero ? 0 : 1);
                }
            }
            // The loop alone notices only too few loaded parts; this catches extra ones left over
            // after the last match.
            EXPECT_EQ(p, s.variants[v].parts.size());
        }
    }

    ASSERT_EQ(mesh.movingParts.size(), b.lamps.size());
    for (size_t i = 0; i < b.lamps.size(); ++i) {
        const MeshMovingPart& l = *mesh.movingParts[i];
        const Lamp& w = b.lamps[i];
        EXPECT_EQ(std::string(l.name.c_str()), w.name);
        EXPECT_EQ(l.key, w.key);
        EXPECT_EQ(l.meshKey, w.mesh);
        EXPECT_EQ(l.colour, w.colour);
        EXPECT_EQ(l.initialValue, w.initialValue);
        EXPECT_EQ(l.delay, w.delay);
        EXPECT_EQ(l.reserved, w.reserved);
        EXPECT_EQ(l.duration, w.duration);
        expectVec(l.position, w.position);
        expectVec(l.angles, w.angles);
        expectVec(l.scale, w.scale);
        ASSERT_EQ(l.states.size(), w.states.size());
        for (size_t s = 0; s < w.states.size(); ++s) {
            // The states must keep their order, as each target is checked together with the
            // conditions at the same index.
            EXPECT_EQ(l.states[s].target, w.states[s].target);
            expectConditions(l.states[s].conditions, w.states[s].conditions);
        }
    }

    ASSERT_EQ(mesh.sounds.size(), b.sounds.size());
    for (size_t i = 0; i < b.sounds.size(); ++i) {
        EXPECT_EQ(mesh.sounds[i].mode, b.sounds[i].mode);
        EXPECT_EQ(mesh.sounds[i].sound, b.sounds[i].sound);
        EXPECT_EQ(mesh.sounds[i].range, b.sounds[i].range);
        EXPECT_EQ(mesh.sounds[i].reserved[0], b.sounds[i].reserved[0]);
        EXPECT_EQ(mesh.sounds[i].reserved[1], b.sounds[i].reserved[1]);
    }
}

} // namespace meshtest
