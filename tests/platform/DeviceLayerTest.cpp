// The parts of the device layer that need no GPU: the effect source, the
// recording device's resources, the sprite's transforms, the message box
// and its questions.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/gpu/RecordingEffect.h"
#include "platform/gpu/Sprite.h"
#include "platform/window/MessageBox.h"

using namespace gpu;

// Each piece is exercised on the CPU and judged by its return values and by what it stored.
// EffectSource splits a marked-up text into maps of stages, samplers and constants.
// RecordingDevice keeps resource bytes in memory and logs calls by name, so a test fetches one
// with last() and reads its integer and float arguments. The sprite test uses that log to see what
// was drawn and the device's getters to see what was put back. The message box tests share static
// state in Platform, so each sets the mode and clears the old messages first.
TEST(EffectSource, SplitsStagesTechniquesAndConstants) {
    const char* text =
        "// the effect\n"
        "@int maxHWInstances 150\n"
        "@int mask 0x10\n"
        "@sampler tex0 anisotropic 16\n"
        "@sampler tex1 point 1\n"
        "@alpha F tex0 tex2\n"
        "@alpha G\n"
        "@common\n"
        "uniform mat4 m;\n"
        "@vertex V\n"
        "void main() {}\n"
        "@fragment F\n"
        "void main() {}\n"
        "@technique A V F\n"
        "@technique B V F\n";
    EffectSource s;
    std::string error;
    ASSERT_TRUE(s.parse(text, &error)) << error;
    EXPECT_EQ(s.constants["maxHWInstances"], 150);
    // The number parser accepts hexadecimal: 0x10 is 16.
    EXPECT_EQ(s.constants["mask"], 16);
    ASSERT_EQ(s.techniques.size(), 2u);
    EXPECT_EQ(s.techniques[1].name, "B");
    EXPECT_NE(s.common.find("uniform mat4 m;"), std::string::npos);
    EXPECT_NE(s.vertexStages["V"].find("#line 11"), std::string::npos);  // messages point into the source
    EXPECT_EQ(s.technique("C"), nullptr);
    EXPECT_EQ(s.samplers["tex0"].filter, uint32_t(FilterAnisotropic));
    EXPECT_EQ(s.samplers["tex0"].maxAnisotropy, 16u);
    EXPECT_EQ(s.samplers["tex1"].filter, uint32_t(FilterPoint));
    // tex2 has no @sampler line, so an @alpha list may name a texture that was not declared as a
    // sampler.
    EXPECT_EQ(s.alphaSources["F"], (std::vector<std::string>{"tex0", "tex2"}));
    // Counted before the lookup below, because operator[] would insert an empty list and hide a
    // dropped @alpha line.
    ASSERT_EQ(s.alphaSources.count("G"), 1u);
    EXPECT_TRUE(s.alphaSources["G"].empty());
}

TEST(EffectSource, RefusesMalformedSources) {
    const char* cases[] = {
        "void main() {}\n",                                  // code outside a section
        "@vertex V\n@technique T V Missing\n",               // missing stage
        "@int x twelve\n",                                   // bad number
        "@technique T V\n",                                  // short section line
        "@vertex V\n@vertex V\n",                            // stage twice
        "@shader X\n",                                       // unknown section
        "@sampler tex0 cubic 4\n",                           // unknown filter
        "@sampler tex0 linear 17\n",                         // anisotropy out of range
        "@sampler tex0\n",                                   // short sampler line
        "@alpha\n",                                          // no stage
    };
    for (const char* text : cases) {
        // A fresh parser and string for each case, so an error left by an earlier one cannot
        // satisfy the check.
        EffectSource s;
        std::string error;
        EXPECT_FALSE(s.parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(RecordingDevice, BuffersKeepTheirBytesAndRefuseRangesOutside) {
    RecordingDevice device;
    // The cast gives access to data and lastLockFlags, which the general buffer type is not used
    // for here.
    auto* vb = static_cast<RecordingVertexBuffer*>(device.createVertexBuffer(16, UsageDynamic, 0, Pool::Default));
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->lock(8, 9, 0), nullptr);   // runs past the end
    // An offset beyond the 16 bytes is refused even when the requested size is 0.
    EXPECT_EQ(vb->lock(17, 0, 0), nullptr);
    // This also shows that the two refused locks above did not leave the buffer locked.
    auto* p = static_cast<uint8_t*>(vb->lock(4, 4, LockDiscard));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vb->lock(0, 0, 0), nullptr);   // already locked
    std::memcpy(p, "abcd", 4);
    vb->unlock();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vb->data.data()) + 4, 4), "abcd");
    // The refused second lock passed flags 0, so a refusal must leave the recorded flags alone.
    EXPECT_EQ(vb->lastLockFlags, uint32_t(LockDiscard));
    EXPECT_EQ(device.createVertexBuffer(0, 0, 0, Pool::Default), nullptr);
    // A colour format is no index format, so no buffer is made.
    EXPECT_EQ(device.createIndexBuffer(8, 0, Format::A8R8G8B8, Pool::Default), nullptr);
    vb->release();
}

TEST(RecordingDevice, TexturesCheckLevelSizes) {
    RecordingDevice device;
    // A levels value of 0 asks for the whole chain down to 1x1. The sizes follow from the format:
    // the second level of an 8x8 texture with 4 bytes per pixel is 4 * 4 * 4 = 64 bytes, and 16x4
    // in DXT5 is four blocks of 16 bytes, also 64.
    struct Case {
        uint32_t w, h, levels;
        Format format;
        uint32_t levelsMade, bytesOfLast;
    } cases[] = {
        {8, 4, 0, Format::A8R8G8B8, 4, 4},      // 8x4, 4x2, 2x1, 1x1
        {8, 8, 2, Format::A8B8G8R8, 2, 64},
        {8, 8, 0, Format::DXT1, 4, 8},          // blocks of 4x4 even for 1x1
        {16, 4, 1, Format::DXT5, 1, 64},
    };
    for (const Case& c : cases) {
        Texture* t = device.createTexture(c.w, c.h, c.levels, 0, c.format, Pool::Managed);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->levelCount(), c.levelsMade);
        EXPECT_EQ(t->levelBytes(c.levelsMade - 1), c.bytesOfLast);
        std::vector<uint8_t> data(t->levelBytes(0), 7);
        // An upload must bring the level's full size; one byte less is refused.
        EXPECT_FALSE(t->upload(0, data.data(), data.size() - 1));
        EXPECT_TRUE(t->upload(0, data.data(), data.size()));
        // Levels count from 0, so levelsMade is the first index past the end.
        EXPECT_FALSE(t->upload(c.levelsMade, data.data(), data.size()));
        t->release();
    }
    EXPECT_EQ(device.createTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed), nullptr);
}

TEST(RecordingDevice, UnknownTechniqueKeepsThePreviousOne) {
    RecordingDevice device;
    Effect* e = device.createEffect("@vertex V\n@fragment F\n@technique A V F\n@technique B V F\n", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->setTechnique("B"));
    EXPECT_FALSE(e->setTechnique("RenderNormal_m1"));
    EXPECT_STREQ(e->currentTechnique(), "B");
    // The refused call is logged as well, with 0 as its first integer.
    EXPECT_EQ(device.last("effect.setTechnique")->ints[0], 0);
    std::vector<char> errors;
    // The technique names stages that the text does not define, so creation fails and fills the
    // error buffer.
    EXPECT_EQ(device.createEffect("@technique A V F\n", &errors), nullptr);
    EXPECT_FALSE(errors.empty());
    e->release();
}

TEST(Sprite, MapsPixelsWhileOpenAndRestoresTheDevice) {
    RecordingDevice device(200, 100);
    // A view other than identity, so that a sprite which forgot to restore it would be noticed at
    // the end.
    const float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    device.setTransform(TransformType::View, view);
    Sprite sprite(&device);
    sprite.begin(Sprite::AlphaBlend);
    float projection[16];
    device.getTransform(TransformType::Projection, projection);
    // Pixel (200, 100) is the bottom-right corner of clip space.
    EXPECT_FLOAT_EQ(200 * projection[0] + projection[12], 1.0f);
    // Pixel y grows downwards and clip y upwards, so the bottom edge lands on -1.
    EXPECT_FLOAT_EQ(100 * projection[5] + projection[13], -1.0f);
    // Checked between begin() and end(), since end() switches blending back off.
    EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 1u);
    Texture* t = device.createTexture(4, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
    const float at[3] = {10, 20, 0};
    sprite.draw(t, nullptr, nullptr, at, 0xFFFFFFFFu);
    sprite.end();
    const RecordedCall* draw = device.last("drawPrimitiveUP");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->ints[1], 2);           // two triangles
    EXPECT_EQ(draw->floats[0], 10.0f);     // first corner at the position
    EXPECT_EQ(draw->floats[1], 20.0f);
    float restored[16];
    device.getTransform(TransformType::View, restored);
    EXPECT_EQ(std::memcmp(restored, view, sizeof(view)), 0);
    EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 0u);
    t->release();
}

TEST(MessageBox, RecordModeKeepsTheMessageAndReturns) {
    // In this mode messages go into a list instead of a window, so the test does not wait for a
    // user.
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    Platform::clearShownMessages();
    Platform::showMessageBox("Can't create window!", "Error");
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_EQ(Platform::shownMessages()[0].text, "Can't create window!");
    EXPECT_EQ(Platform::shownMessages()[0].caption, "Error");
}

TEST(MessageBox, RecordModeQuestionsTakeTheQueuedAnswersAndElseAreNotShown) {
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    Platform::clearShownMessages();
    const std::vector<std::string> buttons = {"Save", "Discard", "Cancel"};
    Platform::queueAnswer(1);
    Platform::queueAnswer(7);  // no such button
    // Answers are taken in the order they were queued. The last argument, 2, is the button
    // returned when the queued answer names none, as the 7 does in the next call.
    EXPECT_EQ(Platform::askQuestion("Save?", "Orvane", buttons, 2), 1);
    EXPECT_EQ(Platform::askQuestion("Save?", "Orvane", buttons, 2), 2);
    // With an empty queue the result is QuestionNotShown and not the fallback button, so a caller
    // can tell the two apart.
    EXPECT_EQ(Platform::askQuestion("Save?", "Orvane", buttons, 2), Platform::QuestionNotShown);  // none queued
    // Questions are recorded whether or not an answer was waiting.
    ASSERT_EQ(Platform::shownMessages().size(), 3u);
    EXPECT_EQ(Platform::shownMessages()[0].text, "Save?");
    // Queued before the clear on purpose: in the opposite order the answer would survive and 0
    // would be returned.
    Platform::queueAnswer(0);
    Platform::clearShownMessages();  // drops the answer too
    EXPECT_EQ(Platform::askQuestion("Save?", "Orvane", buttons, 2), Platform::QuestionNotShown);
}
