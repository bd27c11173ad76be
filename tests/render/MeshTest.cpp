/*
 * Checks the choices a mesh makes from its own data, with meshes and sub-meshes built by hand and
 * no device. A sub-mesh picks a part by variant id and seed, and a level decides whether it is
 * visible and how its vertices are laid out. A mesh also fills the starting selections and part
 * values of a state. When keys repeat, the later sub-mesh wins for selections, but the first part
 * wins for part values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMovingPart.h"
#include "render/SubMesh.h"

namespace {

// Builds a variant with one part per mesh, in the given order, which is the order the seed
// indexes. The parts just point at the meshes, so those must outlive the variant.
Render::SubMeshVariant variant(uint8_t id, std::vector<Render::Mesh*> meshes) {
    Render::SubMeshVariant v;
    v.id = id;
    for (Render::Mesh* mesh : meshes) {
        Render::SubMeshPart part;
        part.mesh = mesh;
        v.parts.push_back(part);
    }
    return v;
}

MeshMovingPart* lamp(uint8_t key, float initial) {
    auto* part = new MeshMovingPart;
    part->key = key;
    part->initialValue = initial;
    return part;
}

TEST(SubMesh, SelectsPartBySeedAndVariant) {
    Render::Mesh a, b, c, d;
    Render::SubMesh subMesh;
    subMesh.variants = {variant(1, {&a, &b, &c}), variant(2, {}), variant(1, {&d})};
    struct Case {
        uint8_t id;
        uint32_t seed;
        const Render::Mesh* expected;
    } cases[] = {
        {1, 0, &a}, {1, 7, &b}, {1, 5, &c}, // first variant with the id; seed mod 3
        {2, 3, nullptr},                   // a variant without parts gives the empty part
        {255, 0, nullptr}, {9, 1, nullptr},
    };
    for (const Case& k : cases) {
        const Render::SubMeshPart& part = subMesh.selectPart(k.id, k.seed);
        EXPECT_EQ(part.mesh, k.expected) << (int)k.id << " " << k.seed;
        // Without a match the result is one shared empty part, so callers get a valid reference
        // and look for a null mesh.
        if (!k.expected) { EXPECT_EQ(&part, &Render::SubMesh::emptyPart()); }
    }
    // 255 is looked up like other ids. It gave the empty part above because no variant had it.
    // With one part, 4 mod 1 = 0 picks d.
    subMesh.variants.push_back(variant(255, {&d}));
    EXPECT_EQ(subMesh.selectPart(255, 4).mesh, &d);
}

TEST(MeshLevel, VisibilityAndVertexLayout) {
    Render::MeshLevel level;
    level.minDetail = 2;
    level.maxDistance = 200.0f;
    struct Case {
        uint8_t detail;
        float distance;
        bool visible;
    } cases[] = {{4, 200.0f, true}, {4, 200.1f, false}, {1, 10.0f, false}, {2, NAN, true}};
    // The maximum distance itself still counts as visible. A NaN distance does too, since no
    // comparison with NaN can find it too far.
    for (const Case& c : cases) EXPECT_EQ(level.isVisibleAt(c.detail, c.distance), c.visible) << c.distance;

    struct Layout {
        uint32_t size;
        int format, weights;
        uint32_t stride;
    } layouts[] = {{64, 1, 1, 64}, {72, 2, 3, 72}, {48, 0, 1, 64}, {80, 0, 1, 64}};
    for (const Layout& l : layouts) {
        // Only 64 and 72 are known layouts. Other sizes fall back to format 0 with one weight and
        // a stride of 64, whatever the real size.
        level.vertexSize = l.size;
        EXPECT_EQ(level.vertexFormat(), l.format) << l.size;
        EXPECT_EQ(level.blendWeightCount(), l.weights) << l.size;
        EXPECT_EQ(level.drawStride(), l.stride) << l.size;
    }
}

TEST(Mesh, InitialSelectionsComeFromTheSubMeshes) {
    Render::Mesh mesh;
    auto* first = new Render::SubMesh;
    first->setKey(4);
    first->flags = 1;
    first->setDefaultVariant(2);
    auto* second = new Render::SubMesh;
    second->setKey(4); // same key: the later one's values stay
    second->flags = 3;
    second->setDefaultVariant(7);
    auto* third = new Render::SubMesh;
    // No default variant is set here, so the selection gets 255, which draws no part unless a
    // variant has that id.
    third->setKey(9);
    mesh.subMeshes = {first, second, third};

    MeshState state;
    state.selections[1] = {0, 0, 0}; // emptied first
    mesh.initSubMeshSelection(state);
    ASSERT_EQ(state.selections.size(), 2u);
    EXPECT_EQ(state.selections[4].flags, 3);
    EXPECT_EQ(state.selections[4].variant, 7);
    EXPECT_EQ(state.selections[4].extra, -1);
    EXPECT_EQ(state.selections[9].variant, 255);
}

TEST(Mesh, PartStatesIncludeSingleVariantSubMeshes) {
    Render::Mesh single, other;
    single.movingParts = {lamp(7, 0.25f)};
    other.movingParts = {lamp(8, 1.0f)};

    Render::Mesh mesh;
    // Two lamps share key 1. The first one, with 0.5, sets the state and the one with 0.9 is
    // ignored.
    mesh.movingParts = {lamp(1, 0.5f), lamp(1, 0.9f), lamp(2, 0.0f)};
    auto* oneVariant = new Render::SubMesh;
    oneVariant->setDefaultVariant(3);
    // With a single variant its meshes are certain to be the ones used, so their lamps get states
    // as well. The sub-mesh with two variants adds none, hence no key 8.
    oneVariant->variants = {variant(3, {&single})};
    auto* twoVariants = new Render::SubMesh;
    twoVariants->setDefaultVariant(3);
    twoVariants->variants = {variant(3, {&other}), variant(4, {&other})};
    mesh.subMeshes = {oneVariant, twoVariants};

    std::map<uint8_t, MovingPartState> parts;
    parts[2].value = 0.75f; // existing entries are kept
    mesh.initPartStates(parts);
    // Keys 1 and 2 belong to the mesh itself, and key 7 comes from the single-variant sub-mesh.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].value, 0.5f);
    EXPECT_EQ(parts[1].target, 0.5f);
    EXPECT_EQ(parts[1].part, mesh.movingParts[0]); // the first part of a shared key
    EXPECT_EQ(parts[2].value, 0.75f);
    EXPECT_EQ(parts[7].value, 0.25f);
    EXPECT_EQ(parts[7].part, single.movingParts[0]);
    EXPECT_EQ(parts.count(8), 0u);
}

} // namespace
