#pragma once
// The texture transform of a material atlas for one drawn object: the cell
// chosen from the object's variables (digits, drums, split-flaps, scrolling
// texts, cycling animations).
#include "foundation/Matrix4x4.h"

class MaterialAtlas;
namespace Scene { class BaseObject; }

namespace Render {

class Texture;

struct AtlasTransform {
    // (u, v, 1) x the upper-left 3 x 3: scale in [0][0], [1][1], translation in [2][0], [2][1].
    Matrix4x4 textureMat;
    // "RenderDiffuseSplitflap" or "RenderDiffuseScroll" when a source asks for it.
    const char* technique = nullptr;
    bool splitflap = false;
    float splitflapanim = 0.0f, splitflapanimtop = 0.0f, splitflapanimmid = 0.0f, splitflapanimbottom = 0.0f,
          splitflapanimheight = 0.0f;
    bool scroll = false;
    Matrix4x4 textureMat2;
    Texture* scrollTexture = nullptr;
};

// A texture-coordinate transform: scale then translation.
Matrix4x4 textureTransform(float scaleU, float scaleV, float translateU, float translateV);

// The transform at program time `time` (seconds). The first state whose
// conditions hold applies its sources; a split-flap writes its new position
// back into the object's position variable. An atlas with no columns or
// rows gives the identity and nothing else.
AtlasTransform computeAtlasTransform(const MaterialAtlas& atlas, Scene::BaseObject* object, double time);

} // namespace Render
