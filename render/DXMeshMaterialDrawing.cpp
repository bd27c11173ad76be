// Drawing a material through the effect: technique, material parameters,
// atlas transforms and canvases, and the indexed draws of its ranges.
#include <cmath>

#include "foundation/Clock.h"
#include "foundation/Color.h"
#include "foundation/Matrix4x4.h"
#include "platform/gpu/Sprite.h"
#include "render/AtlasTransform.h"
#include "render/DXMeshMaterial.h"
#include "render/DXTexture.h"
#include "render/EffectTechnique.h"
#include "render/MaterialAtlas.h"
#include "render/MaterialCanvas.h"
#include "render/MeshInstance.h"
#include "scene/RenderLink.h"

namespace Render {

namespace {

// Gives null for a null texture as well as for one of another class, so callers need no check of
// their own.
gpu::Texture* imageOf(Texture* texture) {
    auto* dx = dynamic_cast<DXTexture*>(texture);
    return dx ? dx->image : nullptr;
}

gpu::Texture* secondImageOf(Texture* texture) {
    auto* dx = dynamic_cast<DXTexture*>(texture);
    return dx ? dx->secondImage : nullptr;
}

void setColour(gpu::Effect* effect, const char* name, uint32_t argb) {
    Color c(argb);
    const float v[4] = {c.r, c.g, c.b, c.a};
    effect->setVector(name, v);
}

// For an unknown code type stays unset; drawRanges then skips the range.
bool primitiveOf(uint8_t code, gpu::PrimitiveType* type) {
    switch (code) {
    case MeshDrawRange::TriangleList: *type = gpu::PrimitiveType::TriangleList; return true;
    case MeshDrawRange::TriangleStrip: *type = gpu::PrimitiveType::TriangleStrip; return true;
    case MeshDrawRange::TriangleFan: *type = gpu::PrimitiveType::TriangleFan; return true;
    default: return false;
    }
}

// Blend state of sorted ranges by the material's blend mode.
void setBlend(gpu::Device* device, uint8_t blendMode) {
    // The pixel becomes colour x source factor + background x destination factor. For 0.5 drawn
    // over 0.5, mode 1 gives 0.25 + 0.25 = 0.5, mode 3 gives 0.5 + 0.25 = 0.75, and the fallback
    // adds both to 1.
    uint32_t source, destination;
    if (blendMode == 1) {
        source = gpu::BlendSrcColor;
        destination = gpu::BlendInvSrcColor;
    } else if (blendMode == 3) {
        source = gpu::BlendOne;
        destination = gpu::BlendInvSrcColor;
    } else if (blendMode == 4) {
        // Without the alpha test, nearly transparent pixels are blended instead of dropped.
        // drawSorted switches the test on again afterwards.
        device->setRenderState(gpu::RenderState::AlphaTestEnable, 0);
        source = gpu::BlendSrcAlpha;
        destination = gpu::BlendInvSrcAlpha;
    } else if (blendMode >= 10 && blendMode <= 20) {
        // Modes 10 to 20 are a fixed opacity in tenths: 10 is invisible, 15 half, 20 opaque. The
        // byte is repeated in all four channels so that each is weighted alike.
        uint32_t b = Color::toByte(float(blendMode - 10) / 10.0f);
        device->setRenderState(gpu::RenderState::BlendFactor, (b << 24) | (b << 16) | (b << 8) | b);
        source = gpu::BlendFactor;
        destination = gpu::BlendInvFactor;
    } else {
        source = gpu::BlendOne;
        destination = gpu::BlendOne;
    }
    device->setRenderState(gpu::RenderState::SrcBlend, source);
    device->setRenderState(gpu::RenderState::DestBlend, destination);
}

} // namespace

DXMeshMaterial::~DXMeshMaterial() {
    // The canvas is the one resource this class creates itself; effect and device belong to
    // others.
    if (canvasTexture) canvasTexture->release();
}

void DXMeshMaterial::setMaterialParameters() {
    setColour(effect, "mat.ambient", ambient);
    setColour(effect, "mat.diffuse", diffuse);
    setColour(effect, "mat.specular", specular);
    setColour(effect, "mat.emissive", emissive);
    effect->setFloat("mat.power", power);
}

void DXMeshMaterial::drawRanges(const MeshDrawRange* list, size_t count, bool withEffect) {
    // Shared by both paths: run once without an effect, or once per pass with it.
    auto drawAll = [&] {
        for (size_t i = 0; i < count; ++i) {
            const MeshDrawRange& r = list[i];
            gpu::PrimitiveType type;
            if (!primitiveOf(r.primitive, &type)) continue;
            device->drawIndexedPrimitive(type, 0, 0, r.vertexCount, r.startIndex, r.primitiveCount);
        }
    };
    // effect may be null on this path, so it must not be touched before the return.
    if (!withEffect) {
        drawAll();
        return;
    }
    // Technique, parameters and textures are set by the callers before this point; the loop
    // changes none of them.
    uint32_t passes = effect->begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        drawAll();
        effect->endPass();
    }
    effect->end();
}

void DXMeshMaterial::drawInstanced(int pass, uint32_t flags, int vertexFormat) {
    // Unlike the other two draws, this one has no fallback without an effect.
    if (!effect || !device || !colourTexture) return;
    char name[48];
    techniqueName(name, sizeof name, flags, normalTexture != nullptr, vertexFormat, true);
    if (!selectTechnique(effect, name)) return;
    setMaterialParameters();
    effect->setTexture("tex0", imageOf(colourTexture));
    if (normalTexture) effect->setTexture("tex1", imageOf(normalTexture));
    drawRanges(ranges.data(), ranges.size(), true);
}

void DXMeshMaterial::drawSorted(int pass, uint32_t flags, int vertexFormat, const MeshDrawRange* range) {
    if (!device || !colourTexture || !range) return;
    // Set before the technique is looked up and undone at the end on each path, so a missing
    // technique skips the draw but does not leave blending on.
    device->setRenderState(gpu::RenderState::AlphaBlendEnable, 1);
    device->setRenderState(gpu::RenderState::AlphaTestEnable, 1);
    setBlend(device, blendMode);
    char name[48];
    techniqueName(name, sizeof name, flags, colourTexture->hasSecondImage, vertexFormat, false);
    if (!effect) {
        device->setTexture(0, imageOf(colourTexture));
        drawRanges(range, 1, false);
    } else if (selectTechnique(effect, name)) {
        setMaterialParameters();
        // Sorted ranges use no atlas cell. The effect keeps its parameters between draws, so the
        // matrix of an earlier atlas draw has to be overwritten.
        const Matrix4x4 identity;
        effect->setMatrix("textureMat", &identity.m[0][0]);
        effect->setTexture("tex0", imageOf(colourTexture));
        effect->setTexture("tex1", secondImageOf(colourTexture));
        drawRanges(range, 1, true);
    }
    device->setRenderState(gpu::RenderState::AlphaBlendEnable, 0);
    // Only mode 4 turned the test off in setBlend; after the other modes it is still on.
    if (blendMode == 4) device->setRenderState(gpu::RenderState::AlphaTestEnable, 1);
}

void DXMeshMaterial::drawSingle(int pass, uint32_t flags, int vertexFormat, Scene::BaseObject* object) {
    if (!device) return;
    if (!effect) {
        device->setTexture(0, imageOf(colourTexture));
        drawRanges(ranges.data(), ranges.size(), false);
        return;
    }
    char name[48];
    techniqueName(name, sizeof name, flags, colourTexture && colourTexture->hasSecondImage, vertexFormat, false);
    if (!selectTechnique(effect, name)) return;
    setMaterialParameters();

    // Stays the identity without an atlas or object, and is sent to the effect either way so that
    // no earlier object's cell lingers.
    Matrix4x4 textureMat;
    if (atlas && object) {
        AtlasTransform t = computeAtlasTransform(*atlas, object, getTime());
        textureMat = t.textureMat;
        // Follows the general choice above, so a split-flap or scroll technique takes its place.
        if (t.technique) selectTechnique(effect, t.technique);
        if (t.splitflap) {
            effect->setFloat("splitflapanim", t.splitflapanim);
            effect->setFloat("splitflapanimtop", t.splitflapanimtop);
            effect->setFloat("splitflapanimmid", t.splitflapanimmid);
            effect->setFloat("splitflapanimbottom", t.splitflapanimbottom);
            effect->setFloat("splitflapanimheight", t.splitflapanimheight);
        }
        if (t.scroll) {
            effect->setMatrix("textureMat2", &t.textureMat2.m[0][0]);
            effect->setTexture("tex2", imageOf(t.scrollTexture));
        }
    }
    effect->setMatrix("textureMat", &textureMat.m[0][0]);

    // A usable canvas stands in for the colour texture as tex0. It is composed before drawRanges
    // opens the effect, because composing switches the render target and draws on its own. If the
    // canvas texture cannot be made, the material is not drawn.
    if (canvas && canvas->width > 0 && canvas->height > 0) {
        composeCanvas(object);
        if (!canvasTexture) return;
        effect->setTexture("tex0", canvasTexture);
    } else {
        if (!colourTexture) return;
        effect->setTexture("tex0", imageOf(colourTexture));
    }
    if (normalTexture) effect->setTexture("tex1", imageOf(normalTexture));
    drawRanges(ranges.data(), ranges.size(), true);
}

void DXMeshMaterial::composeCanvas(Scene::BaseObject* object) {
    // Created once and kept until the destructor, but repainted on each call, because the layers
    // depend on the variables of the object being drawn.
    if (!canvasTexture) {
        canvasTexture = device->createTexture(uint32_t(canvas->width), uint32_t(canvas->height), 1,
                                              gpu::UsageRenderTarget, gpu::Format::A8B8G8R8, gpu::Pool::Default);
        if (!canvasTexture) return;
    }
    gpu::Surface* target = canvasTexture->surface(0);
    if (!target) return;
    // Kept so that the scene's target and depth surface can be put back at the end.
    gpu::Surface* savedTarget = device->getRenderTarget(0);
    gpu::Surface* savedDepth = device->getCurrentDepthStencilSurface();
    device->setRenderTarget(0, target);
    // Layers cover each other purely by drawing order, so depth is neither attached nor written.
    device->setDepthStencilSurface(nullptr);
    device->setRenderState(gpu::RenderState::ZWriteEnable, 0);
    // The alpha test reference is 16 only while the layers are painted; the end of this method
    // sets 176.
    device->setRenderState(gpu::RenderState::AlphaRef, 16);

    if (gpu::Sprite* sprite = device->createSprite()) {
        sprite->begin(gpu::Sprite::AlphaBlend);
        const Matrix4x4 identity;
        sprite->setTransform(&identity.m[0][0]);
        // Wipes what the previous object left, to fully transparent. The colour texture, if there
        // is one, then forms the lowest layer.
        device->clear(gpu::ClearTarget, 0x00000000, 1.0f, 0);
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        if (gpu::Texture* image = imageOf(colourTexture)) sprite->draw(image, nullptr, nullptr, origin, 0xFFFFFFFF);

        for (const auto& layerPtr : canvas->layers) {
            const CanvasLayer& layer = *layerPtr;
            gpu::Texture* image = imageOf(layer.texture);
            if (!image) continue;
            if (layer.kind == CanvasLayer::Cells) {
                bool columnMajor = layer.columnMajor != 0;
                // Guards the divisor used below: rows when cells are counted down columns, columns
                // otherwise.
                if (columnMajor ? layer.rows <= 0 : layer.columns <= 0) continue;
                for (const CanvasLayerState& state : layer.states) {
                    if (!state.conditions.holds(object)) continue;
                    int c = state.cell;
                    // With 3 columns counted along rows, cell 5 is column 2, row 1. For cells of
                    // 16 x 20 pixels its source rectangle starts 32 right of and 20 below
                    // (sourceX, sourceY).
                    int column = columnMajor ? c / layer.rows : c % layer.columns;
                    int row = columnMajor ? c % layer.rows : c / layer.columns;
                    gpu::Rect source;
                    source.left = layer.sourceX + column * layer.cellWidth;
                    source.top = layer.sourceY + row * layer.cellHeight;
                    source.right = source.left + layer.cellWidth;
                    source.bottom = source.top + layer.cellHeight;
                    float at[3] = {float(layer.x), float(layer.y), 0.0f};
                    // Shifts the target by the same grid offset, so each cell lands in its own
                    // place; in the example above at (x + 32, y + 20). Otherwise all cells are
                    // drawn at (x, y).
                    if (layer.gridPlacement) {
                        at[0] += float(column * layer.cellWidth);
                        at[1] += float(row * layer.cellHeight);
                    }
                    sprite->draw(image, &source, nullptr, at, 0xFFFFFFFF);
                    // Without drawAll the first state that holds ends the layer, so the order of
                    // the states is their priority.
                    if (!layer.drawAll) break;
                }
            } else if (layer.kind == CanvasLayer::Needle) {
                // Without an object the needle rests at baseAngle.
                float value = 0.0f;
                if (object) value = Scene::readObjectVariable(object, layer.variable).toFloat();
                float angle = layer.baseAngle;
                // valuePerTurn is the value of a full turn: at 60, a value of 15 adds a quarter
                // turn. Zero would divide by zero, so the needle then keeps its base angle.
                if (layer.valuePerTurn != 0.0f) angle += value / layer.valuePerTurn * 2.0f * 3.14159265358979f;
                gpu::Rect source{layer.sourceX, layer.sourceY, layer.sourceX + layer.cellWidth,
                                 layer.sourceY + layer.cellHeight};
                // Turned about the middle of its bottom edge, placed at (x, y).
                const float centre[3] = {float(layer.cellWidth) / 2.0f, float(layer.cellHeight), 0.0f};
                // Rotation stands first because points are row vectors; the other way round, the
                // needle would circle the canvas corner.
                Matrix4x4 turn = Matrix4x4::rotationZ(angle) * Matrix4x4::translation(float(layer.x), float(layer.y), 0.0f);
                sprite->setTransform(&turn.m[0][0]);
                sprite->draw(image, &source, centre, origin, 0xFFFFFFFF);
                // Back to the identity, or the layers after this one would be turned too.
                sprite->setTransform(&identity.m[0][0]);
            }
        }
        // Must precede the change of target, since a sprite may hold its draws back until end.
        sprite->end();
        sprite->release();
    }

    // Runs even when no sprite could be created, so the scene's target returns either way.
    device->setRenderTarget(0, savedTarget);
    device->setDepthStencilSurface(savedDepth);
    device->setRenderState(gpu::RenderState::ZWriteEnable, 1);
    device->setRenderState(gpu::RenderState::AlphaRef, 176);
}

} // namespace Render
