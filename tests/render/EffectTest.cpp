// The effect and material drawing: technique names and their fallback, the
// effect's contents, blend modes, atlas transforms and canvas composition.
#include "Scene3DHelpers.h"

#include <cmath>

#include "platform/gpu/EffectSource.h"
#include "render/AtlasTransform.h"
#include "render/EffectTechnique.h"
#include "render/MaterialAtlas.h"
#include "render/MaterialCanvas.h"

using namespace scene3d;

namespace {

// Covers the path from draw flags to effect state: a technique name is built from the flags,
// swapped for a diffuse one if the effect lacks it, and the material then sets its parameters,
// blend states and ranges. The atlas tests need no device and compute texture transforms directly
// from the variables of a test object. The canvas tests draw a material whose layers are first
// composed into a render target and then used as its colour texture. Fixtures based on
// RecordingScene read results back from the recorded calls and the effect's last values.
TEST(TechniqueName, KindShadowAndSuffix) {
    // Bits 0x1, 0x2 and 0x4 give the matrix count, 0x10 asks for the normal map and 0x20 for
    // shadow. The vertex format shows up for two matrices alone: 2 gives w3, 0 and 1 give w1. In
    // 0x132 the bits 0x20, 0x10 and 0x2 with format 2 and instancing build
    // RenderNormalShadowI_w3_m2, and 0x100 changes nothing.
    const struct {
        uint32_t flags;
        bool normalMap;
        int vertexFormat;
        bool instanced;
        const char* name;
    } cases[] = {
        {0x1, false, 1, false, "RenderDiffuse_m1"},
        {0x2, false, 1, false, "RenderDiffuse_w1_m2"},
        {0x2, false, 2, false, "RenderDiffuse_w3_m2"},
        {0x2, false, 0, false, "RenderDiffuse_w1_m2"},
        {0x4, false, 2, false, "RenderDiffuse_m4"},
        {0x1, false, 1, true, "RenderDiffuseI_m1"},
        {0x2, false, 2, true, "RenderDiffuseI_w3_m2"},
        {0x4, false, 2, true, "RenderDiffuseI_m4"},
        {0x11, true, 1, false, "RenderNormal_m1"},
        {0x11, false, 1, false, "RenderDiffuse_m1"},  // asked for, but no normal map
        {0x01, true, 1, false, "RenderDiffuse_m1"},   // a normal map, not asked for
        {0x21, false, 1, false, "RenderDiffuseShadow_m1"},
        {0x132, true, 2, true, "RenderNormalShadowI_w3_m2"},
    };
    for (const auto& c : cases) {
        char name[48];
        Render::techniqueName(name, sizeof name, c.flags, c.normalMap, c.vertexFormat, c.instanced);
        EXPECT_STREQ(name, c.name) << std::hex << c.flags;
    }
}

struct EffectTest : RecordingScene {};

TEST_F(EffectTest, EffectDefinesTheTechniquesAndParameters) {
    gpu::EffectSource source;
    std::string error;
    ASSERT_TRUE(source.parse(Render::DXRenderEngine::effectSource(), &error)) << error;
    // No normal or shadow techniques are listed; requests for those go through the fallback tested
    // next.
    for (const char* t : {"RenderDiffuse_m1", "RenderDiffuse_w1_m2", "RenderDiffuse_w3_m2", "RenderDiffuse_m4",
                          "RenderDiffuseI_m1", "RenderDiffuseI_w1_m2", "RenderDiffuseI_w3_m2", "RenderDiffuseI_m4",
                          "RenderDiffuseScroll", "RenderDiffuseSplitflap", "RenderTerrainDiffuse", "Sky"})
        EXPECT_NE(source.technique(t), nullptr) << t;
    // The leading space and the semicolon make the match a whole declaration name, so terrain_tex0
    // cannot stand in for tex0. The sizes in brackets are part of the check.
    for (const char* p : {"matViewProj", "matProj", "camPos", "sunPos", "matWorld[4]", "matWorld0[10]", "matWorld3[10]",
                          "objColor", "tex0", "tex1", "tex2", "textureMat", "textureMat2", "Material mat",
                          "splitflapanim", "splitflapanimtop", "splitflapanimmid", "splitflapanimbottom",
                          "splitflapanimheight", "terrain_tex0", "terrain_tex2", "terrainEditorPosition",
                          "terrainEditorSize"})
        EXPECT_NE(source.common.find(std::string(" ") + p + ";"), std::string::npos) << p;
    EXPECT_EQ(engine->maxHWInstances, 150);
    // This limit has to agree with the [10] of the matWorld0 and matWorld3 arrays above, which
    // hold one matrix for each instance.
    EXPECT_EQ(engine->maxConstantInstances, 10);
}

TEST_F(EffectTest, MissingTechniquesFallBackToTheDiffuseOnes) {
    // The fallback turns Normal into Diffuse and drops Shadow or Editor, but keeps the instancing
    // letter and the matrix suffix, because those must still match the vertex data.
    const struct {
        const char* asked;
        bool found;
        const char* selected;
    } cases[] = {
        {"RenderNormalShadowI_w3_m2", true, "RenderDiffuseI_w3_m2"},
        {"RenderNormal_m1", true, "RenderDiffuse_m1"},
        {"RenderDiffuseShadow_m4", true, "RenderDiffuse_m4"},
        {"RenderTerrainDiffuseEditor", true, "RenderTerrainDiffuse"},
        {"RenderTerrainDiffuseShadow", true, "RenderTerrainDiffuse"},
        {"NoSuchTechnique", false, "Sky"},  // nothing to fall back to: selection unchanged
    };
    for (const auto& c : cases) {
        effect()->setTechnique("Sky");
        EXPECT_EQ(Render::selectTechnique(engine->effect, c.asked), c.found) << c.asked;
        EXPECT_EQ(effect()->technique, c.selected) << c.asked;
    }
    // A single draw asking for the normal-mapped shadow variant draws diffuse.
    Render::Mesh* mesh = load(quadBody());
    effect()->setTechnique("Sky");
    material(mesh)->drawSingle(0, 0x31, 1, nullptr);
    EXPECT_EQ(effect()->technique, "RenderDiffuse_m1");
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 1u);
}

TEST_F(EffectTest, MaterialParametersAndRangePrimitives) {
    MeshWriter::Body body = quadBody();
    MeshWriter::Material& m = body.levels[0].materials[0];
    m.emissive = 0xFF336699;
    m.power = 12.0f;
    // Primitive codes 1, 2 and 3 become list, strip and fan; the ranges with 0 and 7 are skipped,
    // so five ranges give three draws.
    m.ranges = {{1, 4, 0, 2, 0}, {2, 4, 0, 1, 1}, {3, 4, 0, 1, 2}, {0, 4, 0, 1, 3}, {7, 4, 0, 1, 3}};
    Render::Mesh* mesh = load(body);
    material(mesh)->drawSingle(0, 1, 1, nullptr);
    std::vector<int64_t> types;
    for (const RecordedCall* c : calls("drawIndexedPrimitive")) types.push_back(c->ints[0]);
    EXPECT_EQ(types, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleList),
                                           int64_t(gpu::PrimitiveType::TriangleStrip),
                                           int64_t(gpu::PrimitiveType::TriangleFan)}));
    // The range {2, 4, 0, 1, 1} as a strip: type 5, base 0, first vertex 0, four vertices, start
    // index 1, one primitive.
    EXPECT_EQ(calls("drawIndexedPrimitive")[1]->ints, (std::vector<int64_t>{5, 0, 0, 4, 1, 1}));
    EXPECT_NEAR(effect()->values["mat.emissive"][2], 0x99 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(effect()->values["mat.power"][0], 12.0f);
    // Draws happen between beginPass and endPass.
    EXPECT_LT(find("effect.beginPass"), find("drawIndexedPrimitive"));
    // Searching on from the first draw finds the second, so this shows both inside one pass
    // instead of a pass for each range.
    EXPECT_GT(find("effect.endPass"), find("drawIndexedPrimitive", find("drawIndexedPrimitive") + 1));
}

TEST_F(EffectTest, BlendModesOfSortedRanges) {
    using namespace gpu;
    // Modes 10 to 20 blend by a constant factor that grows from 0 through 0x80 at 15 to 0xFF at
    // 20. The values 0 and 21 blend additively like 2.
    const struct {
        uint8_t mode;
        uint32_t source, destination;
        int64_t factor;  // -1: not set
        bool alphaTestOffWhileDrawing;
    } cases[] = {
        {1, BlendSrcColor, BlendInvSrcColor, -1, false}, {2, BlendOne, BlendOne, -1, false},
        {3, BlendOne, BlendInvSrcColor, -1, false},      {4, BlendSrcAlpha, BlendInvSrcAlpha, -1, true},
        {10, BlendFactor, BlendInvFactor, 0x00000000, false}, {15, BlendFactor, BlendInvFactor, 0x80808080, false},
        {20, BlendFactor, BlendInvFactor, 0xFFFFFFFF, false}, {21, BlendOne, BlendOne, -1, false},
        {0, BlendOne, BlendOne, -1, false},
    };
    Render::Mesh* mesh = load(quadBody());
    MeshDrawRange range;
    range.primitive = 1;
    range.primitiveCount = 2;
    range.vertexCount = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        material(mesh)->blendMode = c.mode;
        device->clearCalls();
        material(mesh)->drawSorted(0, 1, 1, &range);
        // What counts is the state at the moment of the draw, because it is restored afterwards.
        // The loop replays the setRenderState calls before the draw, a later one overwriting an
        // earlier one.
        size_t draw = find("drawIndexedPrimitive");
        ASSERT_LT(draw, device->calls.size());
        uint32_t state[256] = {};
        bool factorSet = false;
        for (size_t i = 0; i < draw; ++i) {
            const RecordedCall& r = device->calls[i];
            if (std::strcmp(r.name, "setRenderState")) continue;
            state[r.ints[0]] = uint32_t(r.ints[1]);
            if (r.ints[0] == int64_t(RenderState::BlendFactor)) factorSet = true;
        }
        EXPECT_EQ(state[uint32_t(RenderState::AlphaBlendEnable)], 1u);
        EXPECT_EQ(state[uint32_t(RenderState::SrcBlend)], c.source);
        EXPECT_EQ(state[uint32_t(RenderState::DestBlend)], c.destination);
        EXPECT_EQ(state[uint32_t(RenderState::AlphaTestEnable)], c.alphaTestOffWhileDrawing ? 0u : 1u);
        EXPECT_EQ(factorSet, c.factor >= 0);
        // Factors are held in 64 bits so that 0xFFFFFFFF stays positive and apart from the -1 that
        // means not set.
        if (c.factor >= 0) { EXPECT_EQ(int64_t(state[uint32_t(RenderState::BlendFactor)]), c.factor); }
        // Blending must be off and the alpha test on again, even after mode 4, or later opaque
        // draws would inherit the sorted states.
        EXPECT_EQ(device->getRenderState(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(device->getRenderState(RenderState::AlphaTestEnable), 1u);
        EXPECT_EQ(effect()->technique, "RenderDiffuse_m1");
    }
}

TEST_F(EffectTest, MissingColourTextureOrEffect) {
    // The true loads the mesh without its colour texture, and then sorted, single and instanced
    // draws all leave the device without a draw call.
    Render::Mesh* mesh = load(quadBody(), true);
    MeshDrawRange range;
    range.primitive = 1;
    material(mesh)->drawSorted(0, 1, 1, &range);
    material(mesh)->drawSingle(0, 1, 1, nullptr);
    material(mesh)->drawInstanced(0, 1, 1);
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 0u);

    // Without an effect a single draw binds the colour image and draws plainly.
    Render::DXMeshMaterial* m = material(mesh);
    m->colourTexture = texture();
    m->effect = nullptr;
    device->clearCalls();
    m->drawSingle(0, 1, 1, nullptr);
    m->drawInstanced(0, 1, 1);
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 1u);
    EXPECT_EQ(device->count("setTexture"), 1u);
    for (const RecordedCall& c : device->calls) EXPECT_NE(std::strncmp(c.name, "effect.", 7), 0) << c.name;
}

// --- Atlas transforms -----------------------------------------------------

MaterialAtlas atlasOf(int16_t columns, int16_t rows, uint8_t columnMajor) {
    MaterialAtlas atlas;
    atlas.columns = columns;
    atlas.rows = rows;
    atlas.columnMajor = columnMajor;
    atlas.states.emplace_back(new MaterialAtlasState);
    return atlas;
}

// Position 0 takes the variable as a number; from 1 it picks a character. With width 0 positions
// count from the left, with a width from the right.
AtlasSourceA sourceA(const char* variable, int8_t position, uint8_t width, uint16_t blank = 0, uint16_t cellOffset = 0,
                     int16_t valueOffset = 0) {
    AtlasSourceA a;
    a.variable = variable;
    a.digitPosition = position;
    a.digitWidth = width;
    a.blankCell = blank;
    a.cellOffset = cellOffset;
    a.valueOffset = valueOffset;
    return a;
}

void expectTranslation(const Render::AtlasTransform& t, float u, float v) {
    // The cell offset is in the third row, as for a 2D transform applied to row vectors.
    EXPECT_NEAR(t.textureMat.m[2][0], u, 1e-5f);
    EXPECT_NEAR(t.textureMat.m[2][1], v, 1e-5f);
}

TEST(AtlasSource, DigitsAndValuesChooseTheCell) {
    // A cell number turns into column and row by the grid size. Position 2 from the right of "42"
    // is the 4, cell 4, column 0 of row 1, so (0, 0.25). The offsets case gives 3 + 4 - 1 = 6,
    // column 2 of row 1. Column by column, 6 is column 1, row 2. The drum keeps the fraction: 2.5
    // + 1 = 3.5 rows of ten, 0.35.
    const struct {
        const char* name;
        int16_t columns, rows;
        uint8_t columnMajor;
        AtlasSourceA a;
        const char* text;  // the variable as a string, or null for the float value
        float value;
        float u, v;
    } cases[] = {
        {"first digit", 4, 4, 0, sourceA("n", 1, 0, 10), "123", 0, 0.25f, 0},
        {"third digit", 4, 4, 0, sourceA("n", 3, 0, 10), "123", 0, 0.75f, 0},
        {"past the text: blank", 4, 4, 0, sourceA("n", 4, 0, 10), "123", 0, 0.5f, 0.5f},
        {"right-aligned units", 4, 4, 0, sourceA("n", 1, 5, 10), "42", 0, 0.5f, 0},
        {"right-aligned tens", 4, 4, 0, sourceA("n", 2, 5, 10), "42", 0, 0, 0.25f},
        {"right-aligned blank", 4, 4, 0, sourceA("n", 3, 5, 10), "42", 0, 0.5f, 0.5f},
        {"offsets", 4, 4, 0, sourceA("n", 1, 0, 0, 4, 1), "3", 0, 0.5f, 0.25f},
        {"value row by row", 4, 4, 0, sourceA("n", 0, 0), nullptr, 6, 0.5f, 0.25f},
        {"value column by column", 4, 4, 1, sourceA("n", 0, 0), nullptr, 6, 0.25f, 0.5f},
        {"drum of one column", 1, 10, 0, sourceA("n", 0, 0, 0, 1, 0), nullptr, 2.5f, 0, 0.35f},
        {"system variable", 4, 4, 0, sourceA("@speed", 1, 0), nullptr, 0, 0.25f, 0},  // "12.5": '1'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        if (c.text) object.variable("n").setString(c.text);
        else object.variable("n").setFloat(c.value);
        MaterialAtlas atlas = atlasOf(c.columns, c.rows, c.columnMajor);
        atlas.states[0]->sourceA.reset(new AtlasSourceA(c.a));
        Render::AtlasTransform t = Render::computeAtlasTransform(atlas, &object, 0.0);
        EXPECT_FLOAT_EQ(t.textureMat.m[0][0], 1.0f / float(c.columns));
        EXPECT_FLOAT_EQ(t.textureMat.m[1][1], 1.0f / float(c.rows));
        expectTranslation(t, c.u, c.v);
        EXPECT_EQ(t.technique, nullptr);
    }
}

TEST(AtlasSource, EmptyGridOrNoMatchingStateKeepTheCellAtTheOrigin) {
    TestObject object;
    object.variable("n").setInt(5);
    for (auto size : {std::pair<int16_t, int16_t>{0, 4}, {4, 0}, {-2, 4}}) {
        MaterialAtlas atlas = atlasOf(size.first, size.second, 0);
        atlas.states[0]->sourceA.reset(new AtlasSourceA(sourceA("n", 0, 0)));
        Render::AtlasTransform t = Render::computeAtlasTransform(atlas, &object, 0.0);
        // A size of zero or less leaves the matrix at its default, so nothing is divided by it.
        EXPECT_EQ(t.textureMat, Matrix4x4());
    }
    MaterialAtlas atlas = atlasOf(4, 4, 0);
    atlas.states[0]->sourceA.reset(new AtlasSourceA(sourceA("n", 0, 0)));
    // The condition compares an unset variable with 1 and fails, so no state applies. The scale is
    // still set, but value 5 no longer moves the cell to column 1, row 1.
    MeshCondition never;
    never.variable = "missing";
    never.compare = MeshCondition::Equal;
    never.value = VariableValue(int32_t(1));
    atlas.states[0]->conditions.conditions.push_back(never);
    Render::AtlasTransform t = Render::computeAtlasTransform(atlas, &object, 0.0);
    EXPECT_FLOAT_EQ(t.textureMat.m[0][0], 0.25f);
    expectTranslation(t, 0, 0);
}

// computeAtlasTransform moves the flap and writes the new position back into the object's pos
// variable, so successive calls act as frames. At 0.25 seconds a frame and 0.5 a flap, a step is
// half a row.
struct SplitFlap : ::testing::Test {
    TestObject object;
    MaterialAtlas atlas = atlasOf(1, 10, 0);

    void SetUp() override {
        AtlasSourceB* b = new AtlasSourceB;
        b->positionVariable = "pos";
        b->targetVariable = "dest";
        b->secondsPerFlap = 0.5f;
        atlas.states[0]->sourceB.reset(b);
        object.variable("#frametime").setFloat(0.25f);
    }
    float step() {
        Render::computeAtlasTransform(atlas, &object, 0.0);
        return object.findVariable("pos").toFloat();
    }
};

TEST_F(SplitFlap, TargetBehindFlipsThroughTheLastRowAndStopsOnIt) {
    object.variable("pos").setFloat(8.0f);
    object.variable("dest").setInt(2);
    std::vector<float> seen;
    // The target 2 is reached forwards: 9.5 + 0.5 comes to 10 and wraps to row 0, and the position
    // then halts at 2 without overshooting.
    for (int i = 0; i < 10; ++i) seen.push_back(step());
    EXPECT_EQ(seen, (std::vector<float>{8.5f, 9.0f, 9.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 2.0f}));
}

TEST_F(SplitFlap, FractionChoosesTheFlapTechnique) {
    object.variable("dest").setInt(9);
    object.variable("pos").setFloat(4.0f);
    // With no frame time the position stays put, so the fraction alone decides: 4.0 rests on a row
    // and needs no flap technique.
    object.variable("#frametime").setFloat(0.0f);
    Render::AtlasTransform resting = Render::computeAtlasTransform(atlas, &object, 0.0);
    EXPECT_EQ(resting.technique, nullptr);
    expectTranslation(resting, 0, 0.4f);

    object.variable("pos").setFloat(8.5f);
    Render::AtlasTransform t = Render::computeAtlasTransform(atlas, &object, 0.0);
    EXPECT_STREQ(t.technique, "RenderDiffuseSplitflap");
    // At 8.5 the fraction is 0.5; the flap runs from row 8, 8 / 10, to row 9, 9 / 10, with the
    // position itself at 0.85 and one row 0.1 high.
    EXPECT_FLOAT_EQ(t.splitflapanim, 0.5f);
    EXPECT_FLOAT_EQ(t.splitflapanimtop, 0.8f);
    EXPECT_FLOAT_EQ(t.splitflapanimmid, 0.85f);
    EXPECT_FLOAT_EQ(t.splitflapanimbottom, 0.9f);
    EXPECT_FLOAT_EQ(t.splitflapanimheight, 0.1f);
    expectTranslation(t, 0, 0.8f);
}

TEST_F(SplitFlap, CellRulesMapTheTarget) {
    auto rule = [](const char* name, uint8_t any, uint16_t value, uint16_t cell) {
        AtlasCellRule r;
        r.name = name;
        r.anyValue = any;
        r.value = value;
        r.cell = cell;
        return r;
    };
    // The rule for any value comes first and still yields to the exact match: dest 7 goes to cell
    // 3, dest 5 to cell 6. The rule on other also names 7 but tests another variable.
    atlas.states[0]->cellRules = {rule("dest", 1, 0, 6), rule("other", 0, 7, 1), rule("dest", 0, 7, 3)};
    object.variable("#frametime").setFloat(100.0f);  // far enough to arrive at once
    const struct {
        int32_t dest;
        float arrives;
    } cases[] = {{7, 3.0f}, {5, 6.0f}};
    for (const auto& c : cases) {
        object.variable("pos").setFloat(0.0f);
        object.variable("dest").setInt(c.dest);
        EXPECT_FLOAT_EQ(step(), c.arrives) << c.dest;
    }
    // No flap time: the target is taken at once instead of dividing by zero.
    atlas.states[0]->sourceB->secondsPerFlap = 0.0f;
    // With the frame time zero too, a division would be 0 / 0 and the position would become not a
    // number.
    object.variable("#frametime").setFloat(0.0f);
    object.variable("pos").setFloat(8.0f);
    EXPECT_FLOAT_EQ(step(), 6.0f);  // dest 5 goes to the default cell
}

TEST(AtlasSource, ScrollingTextHoldsMovesAndHolds) {
    TestObject object;
    object.variable("base").setInt(5);
    object.variable("text").setInt(1);
    MaterialAtlas atlas = atlasOf(4, 8, 0);
    AtlasSourceC* c = new AtlasSourceC;
    c->baseSource = sourceA("base", 0, 0, 0, 1, 0);  // index 5 - 1 = 4: column 0, row 1
    c->scrollSource = sourceA("text", 0, 0);        // index 2 * 1 = 2: column 0, row 1 of 2 x 4
    c->scrollColumns = 2;
    c->scrollRows = 4;
    c->holdTime = 1.0f;
    c->moveTime = 2.0f;
    atlas.states[0]->sourceC.reset(c);
    // One cycle lasts 6 seconds: hold 1, move 2, hold 1, move 2. At 2.0 the first move is half
    // done, giving 0.5. At 5.0 the second is half done: b goes on to 1.5 while a comes in from -1
    // and stands at -0.5. At 6.5 the next cycle holds at 0.
    const struct {
        double time;
        float a, b;
    } cases[] = {{0.5, 0, 0}, {2.0, 0.5f, 0.5f}, {3.5, 1, 1}, {5.0, -0.5f, 1.5f}, {6.5, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        Render::AtlasTransform t = Render::computeAtlasTransform(atlas, &object, k.time);
        EXPECT_STREQ(t.technique, "RenderDiffuseScroll");
        // a shifts the base matrix in rows of 8 and b the scroll matrix in rows of 4; at 5.0 that
        // is 0.0625 and 0.625.
        expectTranslation(t, 0, (1 + k.a) / 8);
        EXPECT_FLOAT_EQ(t.textureMat2.m[0][0], 0.5f);
        EXPECT_FLOAT_EQ(t.textureMat2.m[1][1], 0.25f);
        EXPECT_NEAR(t.textureMat2.m[2][0], 0.0f, 1e-6f);
        EXPECT_NEAR(t.textureMat2.m[2][1], (1 + k.b) / 4, 1e-6f);
    }
}

TEST(AtlasSource, CyclingAnimationStepsAndBlendsThroughTheRows) {
    TestObject object;
    // A row is held for 1 second and blended for 1, so four rows take 8 seconds and 8.5 is back at
    // row 0. Ping-pong goes 0, 1, 2, 3, 2, 1 in 12 seconds: at 7.5 it is half way back from 3 to
    // 2, and at 11.5 from 1 to 0.
    const struct {
        uint8_t pingPong;
        double time;
        float position;
    } cases[] = {{0, 0.5, 0}, {0, 1.5, 0.5f}, {0, 2.5, 1}, {0, 7.5, 3.5f}, {0, 8.5, 0},
                 {1, 4.5, 2}, {1, 6.5, 3}, {1, 7.5, 2.5f}, {1, 10.5, 1}, {1, 11.5, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        MaterialAtlas atlas = atlasOf(1, 4, 0);
        AtlasSourceD* d = new AtlasSourceD;
        d->frameTime = 1;
        d->blendTime = 1;
        d->pingPong = c.pingPong;
        atlas.states[0]->sourceD.reset(d);
        expectTranslation(Render::computeAtlasTransform(atlas, &object, c.time), 0, c.position / 4);
    }
    // A single row does not cycle.
    MaterialAtlas one = atlasOf(1, 1, 0);
    AtlasSourceD* d = new AtlasSourceD;
    d->frameTime = 1;
    one.states[0]->sourceD.reset(d);
    expectTranslation(Render::computeAtlasTransform(one, &object, 0.5), 0, 0);
}

// --- Canvas ---------------------------------------------------------------

struct CanvasTest : RecordingScene {
    Render::DXMeshMaterial* m = nullptr;
    Render::DXTexture* cells = nullptr;

    void SetUp() override {
        RecordingScene::SetUp();
        MeshWriter::Body body = quadBody();
        MeshWriter::Canvas canvas;
        canvas.width = 128;
        canvas.height = 64;
        MeshWriter::CanvasLayer layer;
        layer.kind = 0;
        layer.x = 10;
        layer.y = 20;
        layer.cellWidth = 16;
        layer.cellHeight = 8;
        layer.columns = 4;
        layer.rows = 4;
        layer.gridPlacement = 1;
        // The grid has cells 5 and 7 without a condition and cell 2 only while lit is 1, which
        // makes the first match and the count of matches differ.
        layer.states = {{5, {}}, {2, {MeshWriter::Condition::ofInt("lit", 0, 1)}}, {7, {}}};
        canvas.layers = {layer};
        MeshWriter::CanvasLayer needle;
        needle.kind = 1;
        needle.x = 64;
        needle.y = 32;
        needle.cellWidth = 4;
        needle.cellHeight = 20;
        needle.variable = "speed";
        needle.valuePerTurn = 100;
        canvas.layers.push_back(needle);
        body.levels[0].materials[0].canvas = canvas;
        Render::Mesh* mesh = load(body, true);
        m = material(mesh);
        cells = static_cast<Render::DXTexture*>(texture());
        cells->image = device->createTexture(64, 32, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
        for (auto& l : m->canvas->layers) l->texture = cells;
        device->clearCalls();
    }
    // Sprite quads drawn (two triangles each).
    size_t quads() const {
        size_t n = 0;
        for (const RecordedCall* c : device->all("drawPrimitiveUP")) n += size_t(c->ints[1]) / 2;
        return n;
    }
};

TEST_F(CanvasTest, ComposesIntoItsTargetAndDrawsWithIt) {
    TestObject object;
    object.variable("lit").setInt(1);
    m->drawSingle(0, 1, 1, &object);
    ASSERT_NE(m->canvasTexture, nullptr);
    EXPECT_EQ(m->canvasTexture->width(), 128u);
    EXPECT_EQ(m->canvasTexture->usage() & gpu::UsageRenderTarget, uint32_t(gpu::UsageRenderTarget));
    auto targets = calls("setRenderTarget");
    // The canvas is bound and then the back buffer again; without the second call the mesh would
    // be drawn into its own canvas.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->object, m->canvasTexture->surface(0));
    EXPECT_EQ(targets[1]->object, device->getBackBuffer());
    EXPECT_EQ(device->getRenderState(gpu::RenderState::AlphaRef), 176u);
    EXPECT_EQ(device->getRenderState(gpu::RenderState::ZWriteEnable), 1u);
    // First matching cell state only, plus the needle; no colour texture to lay under them.
    EXPECT_EQ(quads(), 2u);
    EXPECT_EQ(effect()->textures["tex0"], m->canvasTexture);
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 1u);

    // Cell 5 of a 4-column grid is column 1, row 1: placed at (10 + 16, 20 + 8).
    const RecordedCall* first = calls("drawPrimitiveUP")[0];
    float x, y;
    std::memcpy(&x, first->bytes.data(), 4);
    std::memcpy(&y, first->bytes.data() + 4, 4);
    EXPECT_NEAR(x, 26.0f, 0.51f);
    EXPECT_NEAR(y, 28.0f, 0.51f);
}

TEST_F(CanvasTest, DrawAllLayersPaintEveryMatchingState) {
    // With drawAll the layer paints three cells while lit is 1 and two when it is 0, and the
    // needle adds one quad to either.
    m->canvas->layers[0]->drawAll = 1;
    TestObject object;
    const struct {
        int32_t lit;
        size_t quads;
    } cases[] = {{1, 4}, {0, 3}};
    for (const auto& c : cases) {
        object.variable("lit").setInt(c.lit);
        device->clearCalls();
        m->drawSingle(0, 1, 1, &object);
        EXPECT_EQ(quads(), c.quads) << c.lit;
    }
    // A grid without columns is skipped instead of dividing by zero.
    m->canvas->layers[0]->columns = 0;
    device->clearCalls();
    m->drawSingle(0, 1, 1, &object);
    EXPECT_EQ(quads(), 1u);
}

} // namespace
