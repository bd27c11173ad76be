/*
 * Small lookups for vertex layouts and draws: vertex counts, byte sizes and shader input names.
 * They depend only on their arguments. A value outside the tables gives 0 or null instead of an
 * error, so the caller has to check for it.
 */
#include "platform/gpu/GpuTypes.h"

namespace gpu {

uint32_t vertexCountOf(PrimitiveType type, uint32_t primitiveCount) {
    // Strips and fans add a constant, so without this test zero primitives would give 1 or 2
    // vertices.
    if (primitiveCount == 0) return 0;
    switch (type) {
    case PrimitiveType::PointList: return primitiveCount;
    case PrimitiveType::LineList: return primitiveCount * 2;
    case PrimitiveType::LineStrip: return primitiveCount + 1;
    case PrimitiveType::TriangleList: return primitiveCount * 3;
    // After the first triangle each further one reuses two vertices: 4 triangles take 6 vertices
    // here, but 12 as a list.
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitiveCount + 2;
    }
    return 0;
}

// The wider flag wins when both of a pair are set: XYZRHW over XYZ, Tex2 over Tex1. A texture set
// is two floats, so XYZ, diffuse and Tex1 give 12 + 4 + 8 = 24 bytes.
uint32_t fvfStride(uint32_t fvf) {
    uint32_t stride = 0;
    if (fvf & FvfXYZRHW) stride += 16;
    else if (fvf & FvfXYZ) stride += 12;
    if (fvf & FvfDiffuse) stride += 4;
    if (fvf & FvfTex2) stride += 16;
    else if (fvf & FvfTex1) stride += 8;
    return stride;
}

uint32_t declTypeSize(DeclType type) {
    switch (type) {
    case DeclType::Float1: return 4;
    case DeclType::Float2: return 8;
    case DeclType::Float3: return 12;
    case DeclType::Float4: return 16;
    case DeclType::Color: return 4;
    case DeclType::UByte4: return 4;
    case DeclType::Short2: return 4;
    case DeclType::Short4: return 8;
    case DeclType::UByte4N: return 4;
    }
    return 0;
}

// Returns static strings the caller must not free. The index is checked before each table is read,
// so Color 4 gives null.
const char* attributeName(DeclUsage usage, unsigned index) {
    static const char* const blendWeights[] = {"inBlendWeight0", "inBlendWeight1", "inBlendWeight2", "inBlendWeight3"};
    static const char* const blendIndices[] = {"inBlendIndices0", "inBlendIndices1", "inBlendIndices2", "inBlendIndices3"};
    static const char* const colours[] = {"inColor0", "inColor1", "inColor2", "inColor3"};
    static const char* const texCoords[] = {"inTexCoord0", "inTexCoord1", "inTexCoord2", "inTexCoord3",
                                            "inTexCoord4", "inTexCoord5", "inTexCoord6", "inTexCoord7",
                                            "inTexCoord8", "inTexCoord9", "inTexCoord10", "inTexCoord11",
                                            "inTexCoord12", "inTexCoord13", "inTexCoord14", "inTexCoord15"};
    switch (usage) {
    case DeclUsage::Position: return index == 0 ? "inPosition" : nullptr;
    case DeclUsage::Normal: return index == 0 ? "inNormal" : nullptr;
    case DeclUsage::Tangent: return index == 0 ? "inTangent" : nullptr;
    case DeclUsage::Binormal: return index == 0 ? "inBinormal" : nullptr;
    case DeclUsage::BlendWeight: return index < 4 ? blendWeights[index] : nullptr;
    case DeclUsage::BlendIndices: return index < 4 ? blendIndices[index] : nullptr;
    case DeclUsage::Color: return index < 4 ? colours[index] : nullptr;
    case DeclUsage::TexCoord: return index < 16 ? texCoords[index] : nullptr;
    }
    return nullptr;
}

}  // namespace gpu
