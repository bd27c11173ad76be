/*
 * Carries out the Direct3D-style device calls on OpenGL 3.3. Setters mostly just record state;
 * each draw then goes through prepareDraw(), which picks the effect's or the fixed-function
 * program, binds the target and sends the states, and bindInputs(), which connects vertex streams
 * to the program's attributes. Shader wrappers make up for differences in depth range, row order
 * and alpha test. Rendering to a texture is done upside down, so its rows lie in memory top first
 * like uploaded ones; winding, scissor and read-back all depend on that. The GL context must be
 * current for every call.
 */
#include "platform/gpu/GLDevice.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/gpu/GLEffect.h"

namespace gpu {
using namespace gl;

// These tokens belong to extensions outside core 3.3. Anisotropy is set only when the caps report
// it, and createTexture() refuses DXT formats without compressedTextures.
static const GLenum GL_MAX_ANISOTROPY_VALUE = 0x84FE;
static const GLenum COMPRESSED_DXT1 = 0x83F1, COMPRESSED_DXT3 = 0x83F2, COMPRESSED_DXT5 = 0x83F3;

// ---------------------------------------------------------------- programs

static const char* vertexPrelude =
    "#version 330 core\n"
    "uniform int orvane_flip;\n";
// Closes a vertex stage whose main was renamed by buildProgram(). Direct3D clip depth runs from 0
// to w and OpenGL's from -w to w, so z becomes 2z - w: with w = 1, z = 0.25 gives -0.5, which the
// default depth range stores as 0.25 again. The y flip is applied for texture targets.
static const char* vertexWrapper =
    "\n#undef main\n"
    "void main() {\n"
    "    orvane_userMain();\n"
    "    if (orvane_flip != 0) gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";
static const char* fragmentPrelude =
    "#version 330 core\n"
    "layout(location = 0) out vec4 FragColor;\n"
    "uniform int orvane_alphaFunc;\n"
    "uniform float orvane_alphaRef;\n";
// Used when the caller knows the alpha test cannot fail. A program without discard lets the GPU
// reject hidden pixels before shading them.
static const char* fragmentWrapperUntested =
    "\n#undef main\n"
    "void main() { orvane_userMain(); }\n";
// Core OpenGL has no alpha test, so the shader does it. Alpha is rounded to 0..255 to compare like
// an 8-bit value: 0.5 becomes 128, which passes f = 7 (at least) with reference 128 but fails f =
// 5 (greater). Codes 0 and 8 skip the test, and code 1 matches no term, so every fragment is
// discarded. prepareDraw() sends the code and reference.
static const char* fragmentWrapper =
    "\n#undef main\n"
    "void main() {\n"
    "    orvane_userMain();\n"
    "    int f = orvane_alphaFunc;\n"
    "    if (f != 0 && f != 8) {\n"
    "        float a = floor(clamp(FragColor.a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "        float r = orvane_alphaRef;\n"
    "        bool pass = (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) || (f == 5 && a > r)\n"
    "                 || (f == 6 && a != r) || (f == 7 && a >= r);\n"
    "        if (!pass) discard;\n"
    "    }\n"
    "}\n";

// Returns 0 on failure, with the shader already deleted and the driver's messages appended to log.
// On success the caller owns the shader.
static GLuint compileStage(GLenum kind, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte is kept so that &text[0] is a valid buffer even when the driver
        // reports no log. Appending c_str() leaves out the padding after the terminator.
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log += text.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Wraps both stages, compiles and links them, and looks up the locations. out is written only on
// success, so a failed build leaves the caller's program as it was.
bool buildProgram(const std::string& vertex, const std::string& fragment, GLProgram* out, std::string* log,
                  bool alphaTest) {
    // The prelude has to come first because #version must precede other code. The define then
    // turns the stage's main into orvane_userMain, which the wrapper calls from the real main.
    std::string v = std::string(vertexPrelude) + "#define main orvane_userMain\n" + vertex + vertexWrapper;
    std::string f = std::string(fragmentPrelude) + "#define main orvane_userMain\n" + fragment +
                    (alphaTest ? fragmentWrapper : fragmentWrapperUntested);
    GLuint vs = compileStage(GL_VERTEX_SHADER, v, log);
    // The fragment stage is not compiled after a vertex error, so log then holds the vertex
    // messages alone.
    GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, f, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; it goes away together with the program,
    // so nothing more has to be tracked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log += text.c_str();
        glDeleteProgram(program);
        return false;
    }
    out->id = program;
    out->locate();
    return true;
}

// Needs a linked program. A location of -1 means the program does not use that name: bindInputs()
// skips such attributes, and prepareDraw() tests the shared uniforms before setting them.
void GLProgram::locate() {
    static const DeclUsage usages[] = {DeclUsage::Position, DeclUsage::BlendWeight, DeclUsage::BlendIndices,
                                       DeclUsage::Normal, DeclUsage::TexCoord, DeclUsage::Tangent,
                                       DeclUsage::Binormal, DeclUsage::Color};
    // Slots for which attributeName() gives no name are not looked up below, so they have to hold
    // -1 beforehand.
    for (auto& row : attributes)
        for (GLint& a : row) a = -1;
    for (DeclUsage u : usages)
        for (unsigned i = 0; i < 16; i++) {
            const char* name = attributeName(u, i);
            if (name) attributes[int(u)][i] = glGetAttribLocation(id, name);
        }
    alphaFunc = glGetUniformLocation(id, "orvane_alphaFunc");
    alphaRef = glGetUniformLocation(id, "orvane_alphaRef");
    flipY = glGetUniformLocation(id, "orvane_flip");
    world = glGetUniformLocation(id, "ff_world");
    view = glGetUniformLocation(id, "ff_view");
    projection = glGetUniformLocation(id, "ff_projection");
    pretransformed = glGetUniformLocation(id, "ff_pretransformed");
    targetSize = glGetUniformLocation(id, "ff_targetSize");
    useTexture = glGetUniformLocation(id, "ff_useTexture");
    sampler = glGetUniformLocation(id, "ff_texture");
}

// Stands in for the fixed vertex pipeline. Pretransformed positions are pixels from the top left:
// on an 800 x 600 target (400, 0) becomes x = 0, y = 1, the middle of the top edge. Their fourth
// component is not used and w is set to 1. Other positions are row vectors, multiplied by world,
// view and projection in that order.
static const char* fixedVertex =
    "in vec4 inPosition;\n"
    "in vec4 inColor0;\n"
    "in vec2 inTexCoord0;\n"
    "uniform mat4 ff_world, ff_view, ff_projection;\n"
    "uniform int ff_pretransformed;\n"
    "uniform vec2 ff_targetSize;\n"
    "out vec4 vColour;\n"
    "out vec2 vTex;\n"
    "void main() {\n"
    "    if (ff_pretransformed != 0)\n"
    "        gl_Position = vec4(inPosition.x / ff_targetSize.x * 2.0 - 1.0,\n"
    "                           1.0 - inPosition.y / ff_targetSize.y * 2.0, inPosition.z, 1.0);\n"
    "    else\n"
    "        gl_Position = vec4(inPosition.xyz, 1.0) * ff_world * ff_view * ff_projection;\n"
    "    vColour = inColor0;\n"
    "    vTex = inTexCoord0;\n"
    "}\n";
// The texture modulates the vertex colour; without a texture the vertex colour is the result.
static const char* fixedFragment =
    "in vec4 vColour;\n"
    "in vec2 vTex;\n"
    "uniform int ff_useTexture;\n"
    "uniform sampler2D ff_texture;\n"
    "void main() {\n"
    "    vec4 c = vColour;\n"
    "    if (ff_useTexture != 0) c *= texture(ff_texture, vTex);\n"
    "    FragColor = c;\n"
    "}\n";

// ---------------------------------------------------------------- buffers

static GLenum bufferUsage(uint32_t usage) { return (usage & UsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// Allocates the storage without filling it, so the contents are undefined until the first unlock.
GLVertexBuffer::GLVertexBuffer(uint32_t bytes_, uint32_t usage, uint32_t fvf) {
    bytes = bytes_;
    usageFlags = usage;
    fvfCode = fvf;
    glGenBuffers(1, &id);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, bufferUsage(usage));
}

GLVertexBuffer::~GLVertexBuffer() { glDeleteBuffers(1, &id); }

// Hands out a range of a copy in main memory; unlock() sends it. Size 0 means the rest: in a
// 100-byte buffer, offset 40 gives 60 bytes. A second lock before unlock, or a range past the end,
// returns null. Testing offset first keeps bytes - offset from wrapping around.
void* GLVertexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    if (size == 0) size = bytes > offset ? bytes - offset : 0;
    if (locked || offset > bytes || size > bytes - offset) return nullptr;
    // The copy is made at the first lock and kept, so a later partial or read-only lock sees what
    // was written through earlier locks.
    if (shadow.size() != bytes) shadow.resize(bytes);
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    return shadow.data() + offset;
}

void GLVertexBuffer::unlock() {
    if (!locked) return;
    locked = false;
    // Nothing is sent after a read-only lock, so writes made through it would stay in the copy and
    // not reach the GPU.
    if (lockFlags & LockReadOnly) return;
    glBindBuffer(GL_ARRAY_BUFFER, id);
    // Respecifying the storage lets the driver hand out fresh memory while earlier draws still
    // read the old, which avoids a wait. It leaves the contents undefined, so a discard lock must
    // rewrite whatever later draws will read, not just count on the rest being kept.
    if ((lockFlags & LockDiscard) || (lockOffset == 0 && lockSize == bytes)) {
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, bufferUsage(usageFlags));
        glBufferSubData(GL_ARRAY_BUFFER, lockOffset, lockSize, shadow.data() + lockOffset);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, lockOffset, lockSize, shadow.data() + lockOffset);
    }
}

GLIndexBuffer::GLIndexBuffer(uint32_t bytes_, uint32_t usage, Format format) {
    bytes = bytes_;
    usageFlags = usage;
    indexFormat = format;
    glGenBuffers(1, &id);
    // Bound as an array buffer because the element binding is part of the vertex array object; the
    // buffer object itself serves either target.
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, bufferUsage(usage));
}

GLIndexBuffer::~GLIndexBuffer() { glDeleteBuffers(1, &id); }

// Follows the same rules as the vertex buffer's lock: one lock at a time, size 0 for the rest,
// null for a range outside.
void* GLIndexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    if (size == 0) size = bytes > offset ? bytes - offset : 0;
    if (locked || offset > bytes || size > bytes - offset) return nullptr;
    if (shadow.size() != bytes) shadow.resize(bytes);
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    return shadow.data() + offset;
}

void GLIndexBuffer::unlock() {
    if (!locked) return;
    locked = false;
    if (lockFlags & LockReadOnly) return;
    glBindBuffer(GL_ARRAY_BUFFER, id);
    // Storage is replaced only on discard here; a lock of the whole buffer without that flag
    // overwrites it in place.
    if (lockFlags & LockDiscard) glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, bufferUsage(usageFlags));
    glBufferSubData(GL_ARRAY_BUFFER, lockOffset, lockSize, shadow.data() + lockOffset);
}

// ---------------------------------------------------------------- textures

static bool blockFormat(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }
static GLenum compressedFormat(Format f) {
    return f == Format::DXT1 ? COMPRESSED_DXT1 : f == Format::DXT3 ? COMPRESSED_DXT3 : COMPRESSED_DXT5;
}

// Creates storage for every level at once, so the texture can be bound before anything is
// uploaded. It leaves texture unit 0 active with no 2D texture bound.
GLTexture::GLTexture(uint32_t width, uint32_t height, uint32_t levels_, uint32_t usage, Format format) {
    w = width;
    h = height;
    fmt = format;
    usageFlags = usage;
    // Counts the levels down to 1 x 1: for 256 x 64 the loop stops at 9, since 256 >> 8 is still
    // 1. Requests for 0 levels or for more than exist get the full chain.
    uint32_t full = 1;
    while ((width >> full) || (height >> full)) full++;
    levels = (levels_ == 0 || levels_ > full) ? full : levels_;
    // Render targets have a single level, whatever was asked for.
    if (usage & UsageRenderTarget) levels = 1;
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit OpenGL expects a chain down to 1 x 1, and a texture with fewer levels
    // would be incomplete when sampled with mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    // The X byte may hold anything, so sampling is made to return alpha 1 for this format.
    if (format == Format::X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    std::vector<uint8_t> zeros;
    for (uint32_t i = 0; i < levels; i++) {
        if (blockFormat(format)) {
            // Compressed levels start as zero blocks; the others below start with undefined
            // contents.
            zeros.assign(levelBytes(i), 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), compressedFormat(format), GLsizei(levelWidth(i)),
                                   GLsizei(levelHeight(i)), 0, GLsizei(zeros.size()), zeros.data());
        } else {
            // The source order follows the bytes in memory: B G R A unless the format is A8B8G8R8.
            // The GPU storage is RGBA in both cases.
            GLenum source = format == Format::A8B8G8R8 ? GL_RGBA : GL_BGRA;
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(levelWidth(i)), GLsizei(levelHeight(i)), 0,
                         source, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    surfaces.assign(levels, nullptr);
    // An unwritten level counts as possibly transparent, so the alpha test is not dropped on its
    // account. X8R8G8B8 is opaque from the start because of the swizzle above.
    levelMinAlpha.assign(levels, format == Format::X8R8G8B8 ? 255 : 0);
    lowestAlpha = format == Format::X8R8G8B8 ? 255 : 0;
}

// The lowest alpha a level's data can give when sampled (DXT: per block, the
// lowest of the values the block's indices pick, conservatively).
static uint8_t lowestAlphaOf(Format format, const uint8_t* data, size_t size) {
    uint8_t low = 255;
    switch (format) {
    case Format::X8R8G8B8: return 255;
    case Format::A8R8G8B8:
    case Format::A8B8G8R8:
        // Alpha is the fourth byte in both layouts. The loop stops at 0, as nothing can be lower.
        for (size_t i = 3; i < size && low; i += 4) low = data[i] < low ? data[i] : low;
        return low;
    case Format::DXT1:
        for (size_t b = 0; b + 8 <= size; b += 8) {
            uint16_t c0 = uint16_t(data[b] | data[b + 1] << 8), c1 = uint16_t(data[b + 2] | data[b + 3] << 8);
            // A first colour above the second marks a four-colour block, which is opaque. In the
            // other mode index 3 means transparent, so a single pixel with it settles the result
            // as 0.
            if (c0 > c1) continue;
            for (int i = 0; i < 4; i++)
                for (int k = 0; k < 8; k += 2)
                    if (((data[b + 4 + i] >> k) & 3) == 3) return 0;
        }
        return 255;
    case Format::DXT3:
        for (size_t b = 0; b + 16 <= size && low; b += 16)
            for (int i = 0; i < 8; i++) {
                // Each byte holds two 4-bit alphas; times 17 spreads them over 0..255, so 8 gives
                // 136 and 15 gives 255.
                uint8_t a = uint8_t(std::min(data[b + i] & 0x0F, data[b + i] >> 4) * 17);
                low = a < low ? a : low;
            }
        return low;
    case Format::DXT5:
        for (size_t b = 0; b + 16 <= size && low; b += 16) {
            uint8_t a0 = data[b], a1 = data[b + 1];
            // Interpolated values lie between the two end values, so the smaller one is a lower
            // bound even if no pixel picks it. The result may be too low but never too high.
            uint8_t least = a0 < a1 ? a0 : a1;
            if (a0 <= a1) {
                // Six-value blocks can also pick 0 (index 6) and 255 (index 7).
                uint64_t bits = 0;
                // Gathers the 48 index bits, low byte first, so that pixel i has its 3-bit index
                // at bit 3 * i.
                for (int i = 0; i < 6; i++) bits |= uint64_t(data[b + 2 + i]) << (8 * i);
                for (int i = 0; i < 16; i++)
                    if (((bits >> (3 * i)) & 7) == 6) least = 0;
            }
            low = least < low ? least : low;
        }
        return low;
    // Unknown formats count as possibly transparent.
    default: return 0;
    }
}

GLTexture::~GLTexture() {
    // The texture owns its surfaces; pointers obtained from surface() end with it. Entries never
    // asked for are null, which delete accepts.
    for (GLSurface* s : surfaces) delete s;
    glDeleteTextures(1, &id);
}

// Replaces one whole level. Missing levels, null data and short data return false with nothing
// changed; bytes beyond levelBytes() are ignored.
bool GLTexture::upload(uint32_t level, const void* data, size_t size) {
    if (level >= levels || !data || size < levelBytes(level)) return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed, so no padding may be assumed between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (blockFormat(fmt)) {
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), compressedFormat(fmt), GLsizei(levelWidth(level)),
                               GLsizei(levelHeight(level)), 0, GLsizei(levelBytes(level)), data);
    } else {
        GLenum source = fmt == Format::A8B8G8R8 ? GL_RGBA : GL_BGRA;
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(levelWidth(level)), GLsizei(levelHeight(level)),
                        source, GL_UNSIGNED_BYTE, data);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Drawing can change a target's alpha at any time, so an upload must not raise the bound for
    // render targets; they keep the value from construction.
    if (!(usageFlags & UsageRenderTarget)) {
        levelMinAlpha[level] = lowestAlphaOf(fmt, static_cast<const uint8_t*>(data), levelBytes(level));
        // Sampling may read any level, so the bound for the texture is the lowest over the whole
        // chain.
        lowestAlpha = *std::min_element(levelMinAlpha.begin(), levelMinAlpha.end());
    }
    return true;
}

// Returns a zeroed buffer, not the current pixels. unlockLevel() uploads the whole level, so the
// caller has to write every pixel it wants to keep. The levels share this buffer, so finish one
// level before locking the next.
void* GLTexture::lockLevel(uint32_t level, uint32_t* pitch) {
    if (level >= levels) return nullptr;
    lockBuffer.assign(levelBytes(level), 0);
    if (pitch) *pitch = levelPitch(level);
    return lockBuffer.data();
}

void GLTexture::unlockLevel(uint32_t level) {
    // After a clear the buffer is empty and its size cannot match, so an unlock without a lock
    // uploads nothing.
    if (level < levels && lockBuffer.size() == levelBytes(level)) upload(level, lockBuffer.data(), lockBuffer.size());
    lockBuffer.clear();
}

// Surfaces are made on first use and then reused, so asking again returns the same pointer. A
// framebuffer is created just for render-target textures; setRenderTarget() relies on its absence
// to refuse others.
Surface* GLTexture::surface(uint32_t level) {
    if (level >= levels) return nullptr;
    if (!surfaces[level]) {
        GLSurface* s = new GLSurface(levelWidth(level), levelHeight(level), this, level, false);
        if (usageFlags & UsageRenderTarget) {
            glGenFramebuffers(1, &s->framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, GLint(level));
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        surfaces[level] = s;
    }
    return surfaces[level];
}

GLSurface::~GLSurface() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
}

// ---------------------------------------------------------------- device

GLDevice::GLDevice(SDL_Window* window_, void* context_, const PresentParameters& p, const DeviceCaps& c)
    : window(window_), context(context_), backBufferSurface(p.backBufferWidth, p.backBufferHeight, nullptr, 0, false),
      depthSurface(p.backBufferWidth, p.backBufferHeight, nullptr, 0, true) {
    parameters = p;
    deviceCaps = c;
    // Points at a member, so later resizes must assign to backBufferSurface rather than replace
    // the object.
    renderTarget = &backBufferSurface;
    depthTarget = p.autoDepthStencil ? &depthSurface : nullptr;
    glGenVertexArrays(1, &vertexArray);
    // A core context needs a vertex array object for drawing. This one stays bound, and
    // enabledAttributes mirrors which of its arrays are switched on.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &streamBuffer);
    glGenBuffers(1, &streamIndexBuffer);
    glGenSamplers(GLsizei(MaxStages), stageSamplers);
    glGenSamplers(1, &effectSampler);
    // The default for effect textures without a sampler of their own: trilinear and repeating.
    glSamplerParameteri(effectSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(effectSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(effectSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(effectSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    std::string log;
    // On failure the program id stays 0 and prepareDraw() refuses fixed-function draws; effects
    // can still be used.
    if (!buildProgram(fixedVertex, fixedFragment, &fixedFunction, &log))
        std::fprintf(stderr, "Fixed-function program failed:\n%s\n", log.c_str());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    SDL_GL_SetSwapInterval(p.vsync ? 1 : 0);
    if (window && p.multiSampleType > 1) sizeMultisampleTarget(p.backBufferWidth, p.backBufferHeight);
}

void GLDevice::sizeMultisampleTarget(uint32_t width, uint32_t height) {
    if (msFramebuffer && width == msWidth && height == msHeight) return;
    GLsizei samples = GLsizei(parameters.multiSampleType);
    if (!msFramebuffer) {
        glGenFramebuffers(1, &msFramebuffer);
        glGenRenderbuffers(1, &msColour);
        glGenRenderbuffers(1, &msDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    // Depth must have the same sample count and size as colour for the framebuffer to be complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Draw without multisampling rather than into nothing.
        std::fprintf(stderr, "Multisampled back buffer not available; drawing without antialiasing\n");
        glDeleteFramebuffers(1, &msFramebuffer);
        glDeleteRenderbuffers(1, &msColour);
        glDeleteRenderbuffers(1, &msDepth);
        // Zero handles turn multisampling off for good: bindTarget() then binds framebuffer 0, the
        // window itself, and both resolving and resizing are skipped.
        msFramebuffer = msColour = msDepth = 0;
        parameters.multiSampleType = 0;
        return;
    }
    msWidth = width;
    msHeight = height;
}

// Averages the samples into the window's back buffer. It leaves framebuffer 0 bound, so drawing
// again needs bindTarget(), which each draw and clear calls.
void GLDevice::resolveMultisample() {
    if (!msFramebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test would also clip the blit. applyStates() sets it again before the next draw.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(msWidth), GLint(msHeight), 0, 0, GLint(msWidth), GLint(msHeight),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLDevice::~GLDevice() {
    if (msFramebuffer) {
        glDeleteFramebuffers(1, &msFramebuffer);
        glDeleteRenderbuffers(1, &msColour);
        glDeleteRenderbuffers(1, &msDepth);
    }
    if (fixedFunction.id) glDeleteProgram(fixedFunction.id);
    glDeleteSamplers(GLsizei(MaxStages), stageSamplers);
    glDeleteSamplers(1, &effectSampler);
    glDeleteBuffers(1, &streamBuffer);
    glDeleteBuffers(1, &streamIndexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    if (depthSurface.depthBuffer) glDeleteRenderbuffers(1, &depthSurface.depthBuffer);
    // Members are destroyed after this body, when the context is gone. A zero handle keeps
    // ~GLSurface from making a GL call then.
    depthSurface.depthBuffer = 0;
    SDL_GL_DeleteContext(context);
}

// The pool is ignored, as in the other create methods: OpenGL manages the placement itself. A size
// of 0 gives null.
VertexBuffer* GLDevice::createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool) {
    return bytes ? new GLVertexBuffer(bytes, usage, fvf) : nullptr;
}

IndexBuffer* GLDevice::createIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool) {
    if (!bytes || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    return new GLIndexBuffer(bytes, usage, format);
}

VertexDeclaration* GLDevice::createVertexDeclaration(const VertexElement* elements, size_t count) {
    return new GLVertexDeclaration(elements, count);
}

Texture* GLDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool) {
    // Null is returned before any GL object is made when a side is 0 or exceeds the device limit.
    if (!width || !height || width > deviceCaps.maxTextureSize || height > deviceCaps.maxTextureSize) return nullptr;
    switch (format) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::A8B8G8R8: break;
    case Format::DXT1: case Format::DXT3: case Format::DXT5:
        // Compressed formats need driver support and cannot be rendered to.
        if (!deviceCaps.compressedTextures || (usage & UsageRenderTarget)) return nullptr;
        break;
    default: return nullptr;
    }
    return new GLTexture(width, height, levels, usage, format);
}

Effect* GLDevice::createEffect(const char* source, std::vector<char>* errors) {
    EffectSource parsed;
    std::string error;
    GLEffect* effect = nullptr;
    // Parsing and compiling write to the same error string, so the caller gets the message of
    // whichever step failed.
    if (parsed.parse(source, &error)) effect = GLEffect::create(this, std::move(parsed), &error);
    if (!effect && errors) {
        errors->assign(error.begin(), error.end());
        // Ends the message with a zero byte so that errors->data() can be used as a C string.
        errors->push_back(0);
    }
    return effect;
}

// Follows the window's size in pixels at the start of a frame. A size of 0 keeps the previous one.
int32_t GLDevice::beginScene() {
    int w = 0, h = 0;
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
    if (w > 0 && h > 0 && (uint32_t(w) != backBufferSurface.width() || uint32_t(h) != backBufferSurface.height())) {
        // Assigning in place keeps renderTarget valid when it points to the back buffer.
        backBufferSurface = GLSurface(uint32_t(w), uint32_t(h), nullptr, 0, false);
    }
    if (msFramebuffer) sizeMultisampleTarget(backBufferSurface.width(), backBufferSurface.height());
    return Ok;
}

int32_t GLDevice::endScene() { return Ok; }

int32_t GLDevice::present() {
    // With multisampling the drawing has gone to the separate framebuffer, so it has to be
    // resolved before the swap shows the window's buffer.
    resolveMultisample();
    if (window) SDL_GL_SwapWindow(window);
    else glFlush();
    return Ok;
}

// Makes the recorded target current and sets the viewport to its whole size. Draws, clears and
// read-backs call it, because surface creation and resolving change the binding in between.
void GLDevice::bindTarget() {
    GLSurface* target = static_cast<GLSurface*>(renderTarget);
    if (!flipped()) {
        // A handle of 0 is the window's own framebuffer, so this line serves with and without
        // multisampling.
        glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        GLuint depth = 0;
        if (depthTarget) {
            // The back buffer's depth cannot be shared with a texture target:
            // give the target a depth buffer of its own size.
            if (!target->depthBuffer) {
                glGenRenderbuffers(1, &target->depthBuffer);
                glBindRenderbuffer(GL_RENDERBUFFER, target->depthBuffer);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(target->width()),
                                      GLsizei(target->height()));
            }
            depth = target->depthBuffer;
        }
        // With no depth target the handle is 0, which detaches the depth buffer an earlier draw
        // may have attached.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    glViewport(0, 0, GLsizei(renderTarget->width()), GLsizei(renderTarget->height()));
}

int32_t GLDevice::clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    bindTarget();
    glDisable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (flags & ClearTarget) {
        // glClear obeys the write masks. Without opening them, a clear after a draw with depth
        // writes off would leave the old depth. applyStates() sets the depth mask again for the
        // next draw.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Unpacks 0xAARRGGBB: 0xFF804020 gives red 128 / 255, green 64 / 255, blue 32 / 255 and
        // alpha 1.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     ((colour >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & ClearZBuffer) && depthTarget) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & ClearStencil) && depthTarget) {
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    return Ok;
}

// Records the target; it is bound at the next draw, clear or read. Just index 0 exists, and a
// surface has to be the back buffer or belong to a render-target texture. On an error the old
// target stays.
int32_t GLDevice::setRenderTarget(uint32_t index, Surface* surface) {
    if (index != 0 || !surface) return ErrorInvalidCall;
    if (surface != &backBufferSurface && (!surface->texture() || !static_cast<GLSurface*>(surface)->framebuffer))
        return ErrorInvalidCall;
    renderTarget = surface;
    return Ok;
}

int32_t GLDevice::setDepthStencilSurface(Surface* surface) {
    // The device looks only at whether this is null. The depth storage used is the back buffer's
    // or the texture target's own, whichever surface is passed.
    depthTarget = surface;
    return Ok;
}

std::vector<uint8_t> GLDevice::readPixels(uint32_t* width, uint32_t* height) {
    bindTarget();
    uint32_t w = renderTarget->width(), h = renderTarget->height();
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    // Samples cannot be read directly. Resolving leaves framebuffer 0 bound, and the read below
    // takes the resolved back buffer from there.
    if (!flipped() && msFramebuffer) resolveMultisample();
    if (!flipped()) glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL returns the bottom row first, so the window's rows are swapped in pairs; with 5 rows,
    // 0 and 4 then 1 and 3 change places and row 2 stays. Texture targets are drawn upside down
    // and already come out top first.
    if (!flipped()) {
        std::vector<uint8_t> row(size_t(w) * 4);
        for (uint32_t y = 0; y < h / 2; y++) {
            uint8_t* a = pixels.data() + size_t(y) * w * 4;
            uint8_t* b = pixels.data() + size_t(h - 1 - y) * w * 4;
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

void GLDevice::setSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
    if (stage < MaxStages && uint32_t(state) < uint32_t(SamplerState::Count)) samplerStates[stage][uint32_t(state)] = value;
}

void GLDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage < MaxStages) textures[stage] = texture;
}

// A vertex format code and a declaration exclude each other: each setter clears the other, so the
// last call decides what bindInputs() reads.
void GLDevice::setFVF(uint32_t fvf) {
    fvfCode = fvf;
    declaration = nullptr;
}

void GLDevice::setVertexDeclaration(VertexDeclaration* d) {
    declaration = d;
    fvfCode = 0;
}

// Stores the pointer without taking ownership, so the buffer has to outlive the draws that use it.
void GLDevice::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream >= MaxStreams) return;
    streams[stream].buffer = buffer;
    streams[stream].offset = offset;
    streams[stream].stride = stride;
}

void GLDevice::setStreamSourceFreq(uint32_t stream, uint32_t frequency) {
    if (stream < MaxStreams) streams[stream].frequency = frequency;
}

// Translates a blend code; one without a case acts as GL_ONE.
static GLenum blendFactor(uint32_t b) {
    switch (b) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcColor: return GL_SRC_COLOR;
    case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor: return GL_DST_COLOR;
    case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor: return GL_CONSTANT_COLOR;
    case BlendInvFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

// Sends the recorded states anew for every draw, so clears and blits may change them freely. It
// must follow the choice of target, since depth, winding and scissor depend on it.
void GLDevice::applyStates() {
    const uint32_t* rs = renderStates;
    // Without a depth target the test is off, which in OpenGL also stops depth writes.
    if (rs[uint32_t(RenderState::ZEnable)] && depthTarget) {
        glEnable(GL_DEPTH_TEST);
        uint32_t f = rs[uint32_t(RenderState::ZFunc)];
        // Both APIs list the comparisons in the same order, so an offset is enough: code 4 gives
        // GL_NEVER + 3, which is GL_LEQUAL. Codes out of range fall back to that as well.
        glDepthFunc(f >= CmpNever && f <= CmpAlways ? GL_NEVER + (f - 1) : GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[uint32_t(RenderState::ZWriteEnable)] ? GL_TRUE : GL_FALSE);
    if (rs[uint32_t(RenderState::AlphaBlendEnable)]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(rs[uint32_t(RenderState::SrcBlend)]), blendFactor(rs[uint32_t(RenderState::DestBlend)]));
        uint32_t c = rs[uint32_t(RenderState::BlendFactor)];
        glBlendColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                     ((c >> 24) & 0xFF) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }
    uint32_t cull = rs[uint32_t(RenderState::CullMode)];
    if (cull == CullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        // Clockwise on screen is the front; a flipped target reverses the winding.
        glEnable(GL_CULL_FACE);
        glFrontFace(flipped() ? GL_CCW : GL_CW);
        glCullFace(cull == CullCCW ? GL_BACK : GL_FRONT);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[uint32_t(RenderState::FillMode)] == FillWireframe ? GL_LINE
                                   : rs[uint32_t(RenderState::FillMode)] == FillPoint ? GL_POINT : GL_FILL);
    if (rs[uint32_t(RenderState::ScissorTestEnable)]) {
        glEnable(GL_SCISSOR_TEST);
        int32_t left = scissor.left, top = scissor.top;
        int32_t width = scissor.right - scissor.left, height = scissor.bottom - scissor.top;
        // A negative size is an error in OpenGL and would leave the previous rectangle in force;
        // an inverted rectangle becomes empty instead.
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        // OpenGL measures from the bottom: on a target 600 high, top 40 and bottom 100 give y =
        // 500 and height 60. A flipped target has its top row at 0, so top is used as it is.
        int32_t y = flipped() ? top : int32_t(renderTarget->height()) - scissor.bottom;
        glScissor(left, y, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Tells whether the test passes for the given alpha and for each higher one, so a texture's lowest
// alpha can stand for all its pixels. With "at least 128", 128 gives true and 127 false.
// Comparisons that a higher alpha could fail return false, even if this very value would pass.
bool GLDevice::alphaTestPasses(uint8_t alpha) const {
    const uint32_t* rs = renderStates;
    if (!rs[uint32_t(RenderState::AlphaTestEnable)]) return true;
    uint32_t ref = rs[uint32_t(RenderState::AlphaRef)] & 0xFF;
    switch (rs[uint32_t(RenderState::AlphaFunc)]) {
    case CmpAlways: return true;
    case CmpGreaterEqual: return alpha >= ref;
    case CmpGreater: return alpha > ref;
    // A range starting below 255 might contain the reference; starting at 255 it holds that one
    // value.
    case CmpNotEqual: return alpha == 255 && ref != 255;
    default: return false;
    }
}

// Does the part common to all draws and returns the program to use, or null when it has no usable
// id. bindInputs() comes next, as it needs this program's attribute locations.
GLProgram* GLDevice::prepareDraw() {
    // Runs before effectProgram is read, so the draw uses the program that is in place afterwards.
    if (effectProgram && activeEffect) activeEffect->chooseVariant();
    GLProgram* program = effectProgram ? effectProgram : &fixedFunction;
    if (!program->id) return nullptr;
    bindTarget();
    applyStates();
    glUseProgram(program->id);
    const uint32_t* rs = renderStates;
    if (program->alphaFunc >= 0)
        glUniform1i(program->alphaFunc, rs[uint32_t(RenderState::AlphaTestEnable)] ? GLint(rs[uint32_t(RenderState::AlphaFunc)]) : 8);
    if (program->alphaRef >= 0) glUniform1f(program->alphaRef, float(rs[uint32_t(RenderState::AlphaRef)] & 0xFF));
    if (program->flipY >= 0) glUniform1i(program->flipY, flipped() ? 1 : 0);
    if (program == &fixedFunction) {
        // GL_TRUE transposes on upload: the matrices are stored by rows while OpenGL expects
        // columns. The shader can then multiply row vectors from the left.
        glUniformMatrix4fv(program->world, 1, GL_TRUE, world);
        glUniformMatrix4fv(program->view, 1, GL_TRUE, viewMatrix);
        glUniformMatrix4fv(program->projection, 1, GL_TRUE, projectionMatrix);
        // setVertexDeclaration() clears the format code, so draws with a declaration go through
        // the matrices.
        glUniform1i(program->pretransformed, (fvfCode & FvfXYZRHW) ? 1 : 0);
        float size[2] = {float(renderTarget->width()), float(renderTarget->height())};
        glUniform2fv(program->targetSize, 1, size);
        bool useTexture = textures[0] != nullptr;
        glUniform1i(program->useTexture, useTexture ? 1 : 0);
        glUniform1i(program->sampler, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, useTexture ? static_cast<GLTexture*>(textures[0])->id : 0);
        if (useTexture) {
            const uint32_t* ss = samplerStates[0];
            GLuint s = stageSamplers[0];
            uint32_t mag = ss[uint32_t(SamplerState::MagFilter)], min = ss[uint32_t(SamplerState::MinFilter)];
            uint32_t mip = ss[uint32_t(SamplerState::MipFilter)];
            bool linearMin = min >= FilterLinear;
            // Direct3D has separate minifying and mip filters where OpenGL has one value for both:
            // linear with no mip filter gives GL_LINEAR, and point with a point mip filter gives
            // GL_NEAREST_MIPMAP_NEAREST. Anisotropic counts as linear here.
            GLenum minFilter = mip == FilterNone ? (linearMin ? GL_LINEAR : GL_NEAREST)
                             : mip == FilterPoint ? (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                             : (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag >= FilterLinear ? GL_LINEAR : GL_NEAREST);
            auto wrap = [](uint32_t a) {
                return GLint(a == AddressClamp ? GL_CLAMP_TO_EDGE : a == AddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT);
            };
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(ss[uint32_t(SamplerState::AddressU)]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(ss[uint32_t(SamplerState::AddressV)]));
            if (deviceCaps.anisotropicFilter) {
                uint32_t a = ss[uint32_t(SamplerState::MaxAnisotropy)];
                // Set back to 1 for other filters, because the sampler object keeps its last value
                // between draws.
                glSamplerParameterf(s, GL_MAX_ANISOTROPY_VALUE,
                                    float(min == FilterAnisotropic ? (a < 1 ? 1 : a) : 1));
            }
            // A bound sampler object overrides the filter and wrap settings of the texture,
            // including one left on unit 0 by an effect.
            glBindSampler(0, s);
        }
    }
    return program;
}

// A null texture unbinds the unit and a sampler of 0 selects the trilinear default. Unit 0 is made
// active again at the end.
void GLDevice::bindEffectTexture(GLuint unit, Texture* texture, GLuint sampler) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLTexture*>(texture)->id : 0);
    glBindSampler(unit, sampler ? sampler : effectSampler);
    glActiveTexture(GL_TEXTURE0);
}

// Creates a repeating sampler for an effect texture and hands it to the caller; the device keeps
// no record of it, so deleting it is not done here.
GLuint GLDevice::makeSampler(uint32_t filter, uint32_t maxAnisotropy) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    bool point = filter == FilterPoint;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The lowest of the request, the presentation setting and the device limit applies: 16, 8 and
    // 4 give 4. Filters other than anisotropic ask for 1, which leaves the parameter unset.
    uint32_t a = filter == FilterAnisotropic ? maxAnisotropy : 1;
    if (a > parameters.maxAnisotropy) a = parameters.maxAnisotropy;
    if (a > deviceCaps.maxAnisotropy) a = deviceCaps.maxAnisotropy;
    if (deviceCaps.anisotropicFilter && a > 1) glSamplerParameterf(s, GL_MAX_ANISOTROPY_VALUE, float(a));
    return s;
}

// Connects the vertex elements to the program's attributes and reports the instance count, 0
// meaning a plain draw. A non-zero stream0 replaces the stream-0 binding, which is how vertices
// from memory are drawn. False means that there is nothing to draw.
bool GLDevice::bindInputs(GLProgram& program, GLuint stream0, uint32_t stream0Stride, uint32_t* instances) {
    VertexElement fvfElements[4];
    const VertexElement* elements = nullptr;
    size_t count = 0;
    if (declaration) {
        elements = declaration->elements().data();
        count = declaration->elements().size();
    } else {
        // Without a declaration the layout follows from the format code, packed in a fixed order:
        // a pretransformed position with colour and texture coordinates puts them at 0, 16 and 20,
        // for 28 bytes per vertex.
        uint16_t offset = 0;
        if (fvfCode & FvfXYZRHW) {
            fvfElements[count++] = {0, offset, DeclType::Float4, DeclUsage::Position, 0};
            offset += 16;
        } else if (fvfCode & FvfXYZ) {
            fvfElements[count++] = {0, offset, DeclType::Float3, DeclUsage::Position, 0};
            offset += 12;
        }
        if (fvfCode & FvfDiffuse) {
            fvfElements[count++] = {0, offset, DeclType::Color, DeclUsage::Color, 0};
            offset += 4;
        }
        // One coordinate pair is bound even for two-texture formats; the stride from the caller
        // steps over the second.
        if (fvfCode & (FvfTex1 | FvfTex2)) {
            fvfElements[count++] = {0, offset, DeclType::Float2, DeclUsage::TexCoord, 0};
            offset += 8;
        }
        elements = fvfElements;
    }
    uint32_t used = 0;
    bool instanced = false;
    for (size_t i = 0; i < count; i++) {
        const VertexElement& e = elements[i];
        // Keeps usage and index inside the attributes table before they are used as subscripts.
        if (int(e.usage) > int(DeclUsage::Color) || e.usageIndex >= 16) continue;
        GLint location = program.attributes[int(e.usage)][e.usageIndex];
        if (location < 0 || e.stream >= MaxStreams) continue;
        GLuint buffer;
        uint32_t offset, stride;
        if (e.stream == 0 && stream0) {
            buffer = stream0;
            offset = 0;
            stride = stream0Stride;
        } else {
            const Stream& s = streams[e.stream];
            // An element whose stream has no buffer is left out, so its attribute is switched off
            // below and reads a constant.
            if (!s.buffer) continue;
            buffer = static_cast<GLVertexBuffer*>(s.buffer)->id;
            offset = s.offset;
            stride = s.stride;
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // With a buffer bound, OpenGL takes this pointer as a byte offset into it: the stream's
        // start plus the element's place in the vertex.
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset + e.offset));
        switch (e.type) {
        case DeclType::Float1: glVertexAttribPointer(GLuint(location), 1, GL_FLOAT, GL_FALSE, GLsizei(stride), pointer); break;
        case DeclType::Float2: glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), pointer); break;
        case DeclType::Float3: glVertexAttribPointer(GLuint(location), 3, GL_FLOAT, GL_FALSE, GLsizei(stride), pointer); break;
        case DeclType::Float4: glVertexAttribPointer(GLuint(location), 4, GL_FLOAT, GL_FALSE, GLsizei(stride), pointer); break;
        // Packed 0xAARRGGBB lies in memory as B G R A on little-endian machines; GL_BGRA swaps it
        // back to R G B A, and normalising maps 255 to 1.0.
        case DeclType::Color: glVertexAttribPointer(GLuint(location), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), pointer); break;
        case DeclType::UByte4: glVertexAttribPointer(GLuint(location), 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), pointer); break;
        case DeclType::UByte4N: glVertexAttribPointer(GLuint(location), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), pointer); break;
        case DeclType::Short2: glVertexAttribPointer(GLuint(location), 2, GL_SHORT, GL_FALSE, GLsizei(stride), pointer); break;
        case DeclType::Short4: glVertexAttribPointer(GLuint(location), 4, GL_SHORT, GL_FALSE, GLsizei(stride), pointer); break;
        }
        bool perInstance = e.stream != 0 && (streams[e.stream].frequency & InstanceData);
        // Written for each attribute, including 0, since the vertex array keeps the divisor of an
        // earlier instanced draw.
        glVertexAttribDivisor(GLuint(location), perInstance ? 1 : 0);
        instanced = instanced || perInstance;
        if (location < 32) used |= 1u << location;
    }
    // Switches just the arrays that differ from the last draw. This works as long as nothing else
    // enables or disables arrays on this vertex array object.
    for (GLuint location = 0; location < 32; location++) {
        bool want = used & (1u << location);
        bool have = enabledAttributes & (1u << location);
        if (want && !have) glEnableVertexAttribArray(location);
        if (!want && have) glDisableVertexAttribArray(location);
    }
    enabledAttributes = used;
    // A missing colour reads as white, as fixed function does.
    GLint colour = program.attributes[int(DeclUsage::Color)][0];
    if (colour >= 0 && colour < 32 && !(used & (1u << colour))) glVertexAttrib4f(GLuint(colour), 1, 1, 1, 1);
    uint32_t n = 0;
    if (instanced) {
        // Stream 0 carries the instance count in its low 30 bits, below the flag: IndexedData | 50
        // gives 50. If another stream is per instance but the flag is missing, one instance is
        // drawn.
        n = (streams[0].frequency & IndexedData) ? (streams[0].frequency & 0x3FFFFFFFu) : 1;
        if (n == 0) return false;
    }
    *instances = n;
    return true;
}

static GLenum primitiveMode(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

int32_t GLDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    uint32_t vertices = vertexCountOf(type, primitiveCount);
    GLProgram* program = prepareDraw();
    if (!program || !vertices) return ErrorInvalidCall;
    // Stays 0 unless a stream is per instance, which selects the plain draw call below.
    uint32_t instances = 0;
    if (!bindInputs(*program, 0, 0, &instances)) return ErrorInvalidCall;
    if (instances) glDrawArraysInstanced(primitiveMode(type), GLint(startVertex), GLsizei(vertices), GLsizei(instances));
    else glDrawArrays(primitiveMode(type), GLint(startVertex), GLsizei(vertices));
    return Ok;
}

int32_t GLDevice::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                       uint32_t startIndex, uint32_t primitiveCount) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    if (!indices || !count) return ErrorInvalidCall;
    GLProgram* program = prepareDraw();
    if (!program) return ErrorInvalidCall;
    uint32_t instances = 0;
    if (!bindInputs(*program, 0, 0, &instances)) return ErrorInvalidCall;
    bool wide = indices->format() == Format::Index32;
    uint32_t size = wide ? 4 : 2;
    if (uint64_t(startIndex + count) * size > indices->size()) return ErrorInvalidCall;
    // The element binding belongs to the vertex array and may still be another draw's buffer, so
    // it is set for each indexed draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLIndexBuffer*>(indices)->id);
    // The start is passed in bytes: index 6 of 16-bit indices is offset 12.
    const void* offset = reinterpret_cast<const void*>(uintptr_t(startIndex) * size);
    GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (instances)
        glDrawElementsInstancedBaseVertex(primitiveMode(type), GLsizei(count), indexType, offset, GLsizei(instances),
                                          baseVertex);
    else
        glDrawElementsBaseVertex(primitiveMode(type), GLsizei(count), indexType, offset, baseVertex);
    return Ok;
}

int32_t GLDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    // Cleared before the checks, so the binding is gone even when the call fails. This also resets
    // the frequency to 1.
    streams[0] = Stream();
    if (!vertices || !count || !stride) return ErrorInvalidCall;
    GLProgram* program = prepareDraw();
    if (!program) return ErrorInvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    // New storage for each call: the data is copied, so the caller may reuse its memory at once,
    // and earlier draws keep their own.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * stride), vertices, GL_STREAM_DRAW);
    uint32_t instances = 0;
    if (!bindInputs(*program, streamBuffer, stride, &instances)) return ErrorInvalidCall;
    glDrawArrays(primitiveMode(type), 0, GLsizei(count));
    return Ok;
}

int32_t GLDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                         uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                         const void* vertices, uint32_t stride) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    streams[0] = Stream();
    // The index binding is dropped too, so a later drawIndexedPrimitive() fails until setIndices()
    // is called again.
    indices = nullptr;
    if (!vertices || !indexData || !count || !stride) return ErrorInvalidCall;
    GLProgram* program = prepareDraw();
    if (!program) return ErrorInvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    // The indices count from the start of the vertex array, so the vertices before minIndex are
    // copied as well: minIndex 10 with 20 vertices uploads 30, and no index has to be shifted.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + vertexCount) * stride), vertices, GL_STREAM_DRAW);
    uint32_t instances = 0;
    if (!bindInputs(*program, streamBuffer, stride, &instances)) return ErrorInvalidCall;
    bool wide = indexFormat == Format::Index32;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(count) * (wide ? 4 : 2)), indexData, GL_STREAM_DRAW);
    // The null pointer is offset 0 in streamIndexBuffer, bound just above.
    glDrawElementsBaseVertex(primitiveMode(type), GLsizei(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr, 0);
    return Ok;
}

}  // namespace gpu
