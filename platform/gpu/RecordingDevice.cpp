/*
 * Implements a device that draws nothing: buffers and textures live in ordinary memory, and calls
 * update the bound state and append entries to a log. Buffers and textures log through the
 * device's record(), so locks and uploads appear in sequence with the draws, and count, last, all
 * and names read that log back. These objects keep a plain pointer to the device, which therefore
 * has to outlive their use. With recording switched off the state is still updated, but the log
 * doesn't grow.
 */
#include "platform/gpu/RecordingDevice.h"
#include <cstring>
#include "platform/gpu/RecordingEffect.h"

namespace gpu {

// ---- buffers ----

RecordingVertexBuffer::RecordingVertexBuffer(RecordingDevice* device_, uint32_t bytes_, uint32_t usage,
                                             uint32_t fvf, Pool pool_)
    : data(bytes_), pool(pool_), device(device_) {
    bytes = bytes_;
    usageFlags = usage;
    fvfCode = fvf;
}

void* RecordingVertexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    // Size 0 means the rest of the buffer: offset 16 in 64 bytes locks 48. The comparison keeps
    // the unsigned subtraction from wrapping when the offset lies past the end.
    if (size == 0) size = bytes > offset ? bytes - offset : 0;
    // Testing the offset first makes the subtraction valid, and avoids offset + size, which could
    // overflow. A refused lock, including a second one before unlock, leaves no log entry.
    if (locked || offset > bytes || size > bytes - offset) return nullptr;
    RecordedCall& c = device->record("lockVertexBuffer");
    c.ints = {offset, size, flags};
    c.object = this;
    locked = true;
    locks++;
    lastLockFlags = flags;
    return data.data() + offset;
}

// The caller wrote straight into data, so there is nothing to copy back; this only logs and allows
// the next lock.
void RecordingVertexBuffer::unlock() {
    device->record("unlockVertexBuffer").object = this;
    locked = false;
}

RecordingIndexBuffer::RecordingIndexBuffer(RecordingDevice* device_, uint32_t bytes_, uint32_t usage,
                                           Format format, Pool pool_)
    : data(bytes_), pool(pool_), device(device_) {
    bytes = bytes_;
    usageFlags = usage;
    indexFormat = format;
}

void* RecordingIndexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    if (size == 0) size = bytes > offset ? bytes - offset : 0;
    // Same rules as for vertex buffers: in 100 bytes, offset 40 with size 80 is refused, because
    // only 60 remain.
    if (locked || offset > bytes || size > bytes - offset) return nullptr;
    RecordedCall& c = device->record("lockIndexBuffer");
    c.ints = {offset, size, flags};
    c.object = this;
    locked = true;
    locks++;
    lastLockFlags = flags;
    return data.data() + offset;
}

void RecordingIndexBuffer::unlock() {
    device->record("unlockIndexBuffer").object = this;
    locked = false;
}

// ---- textures ----

RecordingTexture::RecordingTexture(RecordingDevice* device_, uint32_t width, uint32_t height, uint32_t levels_,
                                   uint32_t usage, Format format, Pool pool_)
    : pool(pool_), device(device_) {
    w = width;
    h = height;
    fmt = format;
    usageFlags = usage;
    // Counts the levels down to 1x1, following the larger side: 256x64 gives 9, for widths 256 to
    // 1.
    uint32_t full = 1;
    while ((width >> full) || (height >> full)) full++;
    // 0 asks for the full chain, and a larger request is cut to it.
    levels = (levels_ == 0 || levels_ > full) ? full : levels_;
    levelData.resize(levels);
    // Sized once here; upload and lockLevel rely on each level already having its full byte count.
    for (uint32_t i = 0; i < levels; i++) levelData[i].assign(levelBytes(i), 0);
    surfaces.assign(levels, nullptr);
}

RecordingTexture::~RecordingTexture() {
    // The texture owns its surfaces, so pointers from surface() end with it. Levels never asked
    // for are null, which delete accepts.
    for (RecordingSurface* s : surfaces) delete s;
}

// Too little data is refused and not logged. Surplus data is accepted: only the level's own size
// is copied, but the log keeps the size passed in.
bool RecordingTexture::upload(uint32_t level, const void* data, size_t size) {
    if (level >= levels || !data || size < levelData[level].size()) return false;
    std::memcpy(levelData[level].data(), data, levelData[level].size());
    RecordedCall& c = device->record("uploadTexture");
    c.ints = {level, int64_t(size)};
    c.object = this;
    return true;
}

// Nothing is logged until unlockLevel, which uses the same name as upload, so both ways of filling
// a level count as "uploadTexture".
void* RecordingTexture::lockLevel(uint32_t level, uint32_t* pitch) {
    if (level >= levels) return nullptr;
    if (pitch) *pitch = levelPitch(level);
    return levelData[level].data();
}

void RecordingTexture::unlockLevel(uint32_t level) {
    RecordedCall& c = device->record("uploadTexture");
    c.ints = {level, level < levels ? int64_t(levelData[level].size()) : 0};
    c.object = this;
}

Surface* RecordingTexture::surface(uint32_t level) {
    if (level >= levels) return nullptr;
    // Made on first request and kept, so repeated calls for a level return the same pointer.
    if (!surfaces[level]) surfaces[level] = new RecordingSurface(levelWidth(level), levelHeight(level), this, level);
    return surfaces[level];
}

// ---- device ----

RecordingDevice::RecordingDevice(uint32_t width, uint32_t height)
    : backBufferSurface(width, height, nullptr, 0), depthSurface(width, height, nullptr, 0) {
    // The default targets are members of the device, so these pointers stay valid for as long as
    // it exists.
    renderTarget = &backBufferSurface;
    depthTarget = &depthSurface;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    // The major version sits in bits 8..15, so 0x0300 is shader model 3.0.
    deviceCaps.vertexShaderVersion = 0x0300;
    deviceCaps.pixelShaderVersion = 0x0300;
    deviceCaps.maxAnisotropy = 16;
    deviceCaps.anisotropicFilter = true;
    deviceCaps.maxMultiSample = 4;
    deviceCaps.maxTextureSize = 8192;
    deviceCaps.compressedTextures = true;
}

RecordingDevice::~RecordingDevice() {}

// Appends an entry and returns it for the caller to fill in. Fill it before the next record call,
// which may move the log or reuse the scratch entry.
RecordedCall& RecordingDevice::record(const char* name) {
    static RecordedCall scratch;
    // With recording off, callers still need somewhere to write. The shared scratch entry is
    // emptied each time so its contents don't pile up.
    if (!recording) {
        scratch.ints.clear();
        scratch.floats.clear();
        scratch.bytes.clear();
        scratch.text.clear();
        return scratch;
    }
    calls.emplace_back();
    // Only the pointer is kept, so the name has to outlive the log; the callers here pass string
    // literals.
    calls.back().name = name;
    return calls.back();
}

size_t RecordingDevice::count(const char* name) const {
    size_t n = 0;
    for (const RecordedCall& c : calls)
        if (std::strcmp(c.name, name) == 0) n++;
    return n;
}

// Searches from the end, and returns null if the name was never logged. The pointer leads into the
// log itself.
const RecordedCall* RecordingDevice::last(const char* name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (std::strcmp(it->name, name) == 0) return &*it;
    return nullptr;
}

// In call order. The pointers lead into the log, so fetch them after the calls of interest;
// further recording may move the entries.
std::vector<const RecordedCall*> RecordingDevice::all(const char* name) const {
    std::vector<const RecordedCall*> out;
    for (const RecordedCall& c : calls)
        if (std::strcmp(c.name, name) == 0) out.push_back(&c);
    return out;
}

std::vector<std::string> RecordingDevice::names() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const RecordedCall& c : calls) out.push_back(c.name);
    return out;
}

VertexBuffer* RecordingDevice::createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool) {
    if (bytes == 0) return nullptr;
    auto* b = new RecordingVertexBuffer(this, bytes, usage, fvf, pool);
    RecordedCall& c = record("createVertexBuffer");
    c.ints = {bytes, usage, fvf, int64_t(pool)};
    c.object = b;
    return b;
}

IndexBuffer* RecordingDevice::createIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool) {
    // Refused requests return before record, so the log holds only buffers that were made.
    if (bytes == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    auto* b = new RecordingIndexBuffer(this, bytes, usage, format, pool);
    RecordedCall& c = record("createIndexBuffer");
    c.ints = {bytes, usage, int64_t(format), int64_t(pool)};
    c.object = b;
    return b;
}

VertexDeclaration* RecordingDevice::createVertexDeclaration(const VertexElement* elements, size_t count) {
    auto* d = new RecordingVertexDeclaration(elements, count);
    record("createVertexDeclaration").object = d;
    return d;
}

Texture* RecordingDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        Format format, Pool pool) {
    if (width == 0 || height == 0) return nullptr;
    // Only colour and DXT formats can be textures here; depth and index formats give null.
    switch (format) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::A8B8G8R8:
    case Format::DXT1: case Format::DXT3: case Format::DXT5: break;
    default: return nullptr;
    }
    auto* t = new RecordingTexture(this, width, height, levels, usage, format, pool);
    RecordedCall& c = record("createTexture");
    // Logs the level count as requested: a 0 stays 0 here although the texture holds the full
    // chain.
    c.ints = {width, height, levels, usage, int64_t(format), int64_t(pool)};
    c.object = t;
    return t;
}

Effect* RecordingDevice::createEffect(const char* source, std::vector<char>* errors) {
    EffectSource parsed;
    std::string error;
    if (!parsed.parse(source, &error)) {
        // The closing zero lets the caller read the message as a C string.
        if (errors) errors->assign(error.begin(), error.end()), errors->push_back(0);
        return nullptr;
    }
    return new RecordingEffect(this, std::move(parsed));
}

int32_t RecordingDevice::beginScene() {
    // Logged before the check, so count("beginScene") includes refused nested calls. endScene
    // works the same way.
    record("beginScene");
    if (inScene) return ErrorInvalidCall;
    inScene = true;
    return Ok;
}

int32_t RecordingDevice::endScene() {
    record("endScene");
    if (!inScene) return ErrorInvalidCall;
    inScene = false;
    return Ok;
}

int32_t RecordingDevice::present() {
    record("present");
    return Ok;
}

int32_t RecordingDevice::clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    RecordedCall& c = record("clear");
    c.ints = {flags, colour, stencil};
    c.floats = {z};
    return Ok;
}

int32_t RecordingDevice::setRenderTarget(uint32_t index, Surface* surface) {
    RecordedCall& c = record("setRenderTarget");
    c.ints = {index};
    c.object = surface;
    // Only target 0 exists and it can't be null. A refused call is already logged but leaves the
    // previous target bound.
    if (index != 0 || !surface) return ErrorInvalidCall;
    renderTarget = surface;
    return Ok;
}

int32_t RecordingDevice::setDepthStencilSurface(Surface* surface) {
    record("setDepthStencilSurface").object = surface;
    // Null is accepted here, unlike for the render target, and leaves no depth surface bound.
    depthTarget = surface;
    return Ok;
}

std::vector<uint8_t> RecordingDevice::readPixels(uint32_t* width, uint32_t* height) {
    // There are no pixels, so the size is reported as zero to match the empty result.
    if (width) *width = 0;
    if (height) *height = 0;
    return {};
}

void RecordingDevice::setRenderState(RenderState state, uint32_t value) {
    storeRenderState(state, value);
    record("setRenderState").ints = {int64_t(state), value};
}

void RecordingDevice::setSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
    // A stage or state out of range is not stored, which protects the array, but the call is still
    // logged.
    if (stage < MaxStages && uint32_t(state) < uint32_t(SamplerState::Count)) samplerStates[stage][uint32_t(state)] = value;
    record("setSamplerState").ints = {stage, int64_t(state), value};
}

void RecordingDevice::setTransform(TransformType type, const float matrix[16]) {
    storeTransform(type, matrix);
    RecordedCall& c = record("setTransform");
    c.ints = {int64_t(type)};
    c.floats.assign(matrix, matrix + 16);
}

void RecordingDevice::setScissorRect(const Rect& rect) {
    scissor = rect;
    record("setScissorRect").ints = {rect.left, rect.top, rect.right, rect.bottom};
}

void RecordingDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage < MaxStages) textures[stage] = texture;
    RecordedCall& c = record("setTexture");
    c.ints = {stage};
    c.object = texture;
}

void RecordingDevice::setFVF(uint32_t fvf) {
    fvfCode = fvf;
    // The vertex layout comes from either the FVF code or a declaration; setting one clears the
    // other, here and in setVertexDeclaration.
    declaration = nullptr;
    record("setFVF").ints = {fvf};
}

void RecordingDevice::setVertexDeclaration(VertexDeclaration* d) {
    declaration = d;
    fvfCode = 0;
    record("setVertexDeclaration").object = d;
}

void RecordingDevice::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    // The stream's frequency is left alone, so one set by setStreamSourceFreq survives a change of
    // buffer.
    if (stream < MaxStreams) streams[stream].buffer = buffer, streams[stream].offset = offset, streams[stream].stride = stride;
    RecordedCall& c = record("setStreamSource");
    c.ints = {stream, offset, stride};
    c.object = buffer;
}

void RecordingDevice::setStreamSourceFreq(uint32_t stream, uint32_t frequency) {
    if (stream < MaxStreams) streams[stream].frequency = frequency;
    record("setStreamSourceFreq").ints = {stream, frequency};
}

void RecordingDevice::setIndices(IndexBuffer* buffer) {
    indices = buffer;
    record("setIndices").object = buffer;
}

int32_t RecordingDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    record("drawPrimitive").ints = {int64_t(type), startVertex, primitiveCount};
    return Ok;
}

int32_t RecordingDevice::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
    record("drawIndexedPrimitive").ints = {int64_t(type), baseVertex, minIndex, vertexCount, startIndex, primitiveCount};
    return Ok;
}

int32_t RecordingDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                         uint32_t stride) {
    RecordedCall& c = record("drawPrimitiveUP");
    // As in Direct3D 9, a draw from user memory unbinds stream 0, so it has to be set again before
    // the next drawPrimitive. This comes before the recording test so the state is the same either
    // way.
    streams[0] = Stream();
    if (!recording) return Ok;
    c.ints = {int64_t(type), primitiveCount, stride};
    // Widened before multiplying so the product isn't cut to 32 bits. Two listed triangles with
    // stride 20 give 6 * 20 = 120 bytes.
    size_t bytes = size_t(vertexCountOf(type, primitiveCount)) * stride;
    if (vertices && bytes) {
        c.bytes.assign((const uint8_t*)vertices, (const uint8_t*)vertices + bytes);
        // The same bytes again as floats, 30 for those 120 bytes, so positions can be read
        // directly. A packed colour appears as a float with the same bits.
        c.floats.resize(bytes / 4);
        std::memcpy(c.floats.data(), vertices, (bytes / 4) * 4);
    }
    return Ok;
}

int32_t RecordingDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                                const void* vertices, uint32_t stride) {
    RecordedCall& c = record("drawIndexedPrimitiveUP");
    streams[0] = Stream();
    // The index buffer is unbound along with stream 0; setIndices has to run again before
    // drawIndexedPrimitive.
    indices = nullptr;
    if (!recording) return Ok;
    c.ints = {int64_t(type), minIndex, vertexCount, primitiveCount, int64_t(indexFormat), stride};
    // Indices count from the start of the vertex memory, so the copy includes vertices before
    // minIndex: minIndex 2, 4 vertices and stride 16 give 96 bytes.
    size_t bytes = size_t(minIndex + vertexCount) * stride;
    if (vertices && bytes) c.bytes.assign((const uint8_t*)vertices, (const uint8_t*)vertices + bytes);
    return Ok;
}

}  // namespace gpu
