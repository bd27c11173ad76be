#pragma once
// Constants and small records of the drawing device. The numeric values follow
// the Direct3D 9 ones the render code was written against, so data and code
// that carry them (blend modes, primitive codes) pass through unchanged.
#include <cstdint>

namespace gpu {

enum class Format : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,   // bytes B, G, R, A in memory (a packed 0xAARRGGBB)
    X8R8G8B8 = 22,
    A8B8G8R8 = 32,   // bytes R, G, B, A in memory
    D24S8 = 75,
    Index16 = 101,
    Index32 = 102,
    DXT1 = 0x31545844,
    DXT3 = 0x33545844,
    DXT5 = 0x35545844,
};

// Usage bits of buffers and textures.
enum : uint32_t {
    UsageRenderTarget = 0x1,
    UsageWriteOnly = 0x8,
    UsageDynamic = 0x200,
};

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMemory = 2 };

// Lock flags.
enum : uint32_t {
    LockReadOnly = 0x10,
    LockDiscard = 0x2000,
    LockNoOverwrite = 0x1000,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Vertices a draw of primitiveCount primitives of the type uses.
uint32_t vertexCountOf(PrimitiveType type, uint32_t primitiveCount);

// Flexible vertex format bits for draws without a declaration. The vertex
// holds, in this order: position (3 floats, or 4 with XYZRHW: screen pixels and
// rhw, no transform), diffuse colour (packed 0xAARRGGBB), texture coordinate sets.
enum : uint32_t {
    FvfXYZ = 0x002,
    FvfXYZRHW = 0x004,
    FvfDiffuse = 0x040,
    FvfTex1 = 0x100,
    FvfTex2 = 0x200,
};
uint32_t fvfStride(uint32_t fvf);

enum class DeclType : uint8_t {
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Color = 4,   // packed 0xAARRGGBB, read as four normalised floats r, g, b, a
    UByte4 = 5,
    Short2 = 6,
    Short4 = 7,
    UByte4N = 8,
};
uint32_t declTypeSize(DeclType type);

enum class DeclUsage : uint8_t {
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    Color = 10,
};

// One element of a vertex declaration. Shader inputs are matched by name:
// Position -> "inPosition", Normal -> "inNormal", Tangent -> "inTangent",
// Binormal -> "inBinormal", BlendWeight n -> "inBlendWeight<n>",
// BlendIndices n -> "inBlendIndices<n>", Color n -> "inColor<n>",
// TexCoord n -> "inTexCoord<n>" (see attributeName).
struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    DeclType type;
    DeclUsage usage;
    uint8_t usageIndex;
};
const char* attributeName(DeclUsage usage, unsigned usageIndex);

// Stream frequency (setStreamSourceFreq): stream 0 = IndexedData | instances,
// stream 1 = InstanceData | 1 draws the indexed geometry once per instance.
enum : uint32_t {
    IndexedData = 0x40000000u,
    InstanceData = 0x80000000u,
};

enum class RenderState : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    AlphaBlendEnable = 27,
    Lighting = 137,
    ScissorTestEnable = 174,
    BlendFactor = 193,
    Count = 256,
};

enum : uint32_t {
    // FillMode
    FillPoint = 1, FillWireframe = 2, FillSolid = 3,
    // ShadeMode
    ShadeFlat = 1, ShadeGouraud = 2,
    // CullMode
    CullNone = 1, CullCW = 2, CullCCW = 3,
};

enum : uint32_t {
    CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
    CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8,
};

enum : uint32_t {
    BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4,
    BlendSrcAlpha = 5, BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8,
    BlendDestColor = 9, BlendInvDestColor = 10, BlendSrcAlphaSat = 11,
    BlendFactor = 14, BlendInvFactor = 15,
};

enum class SamplerState : uint32_t {
    AddressU = 1, AddressV = 2,
    MagFilter = 5, MinFilter = 6, MipFilter = 7,
    MaxAnisotropy = 10,
    Count = 16,
};
enum : uint32_t {
    AddressWrap = 1, AddressMirror = 2, AddressClamp = 3,
    FilterNone = 0, FilterPoint = 1, FilterLinear = 2, FilterAnisotropic = 3,
};

enum class TransformType : uint32_t { View = 2, Projection = 3, World = 256 };

// Clear flags.
enum : uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

// Result codes of device calls (0 = success).
enum : int32_t { Ok = 0, ErrorInvalidCall = -1, ErrorOutOfMemory = -2, ErrorNotAvailable = -3 };

struct Rect {
    int32_t left, top, right, bottom;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::X8R8G8B8;
};

// What the device was created with.
struct PresentParameters {
    uint32_t backBufferWidth = 0;    // 0 = the window's client size
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::X8R8G8B8;
    bool windowed = true;
    uint32_t multiSampleType = 0;    // samples, 0 = none
    uint32_t multiSampleQuality = 0;
    bool autoDepthStencil = true;
    Format depthStencilFormat = Format::D24S8;
    bool vsync = false;              // presentation interval immediate when false
    uint32_t maxAnisotropy = 16;     // cap on the samplers' anisotropy (1 on a software rasteriser)
};

// What an adapter reports about itself.
struct AdapterIdentifier {
    char description[512] = {0};
};

struct DeviceCaps {
    uint32_t vertexShaderVersion = 0;  // major in bits 8..15, minor in bits 0..7
    uint32_t pixelShaderVersion = 0;
    uint32_t maxAnisotropy = 0;
    bool anisotropicFilter = false;
    uint32_t maxMultiSample = 0;       // highest multisample count, 0 = none
    uint32_t maxTextureSize = 0;
    bool compressedTextures = false;   // DXT1/3/5 upload
    bool softwareRasteriser = false;   // drawn by the CPU (llvmpipe, softpipe, swrast)
};

}  // namespace gpu
