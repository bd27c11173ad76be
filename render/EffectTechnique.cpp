/*
 * Builds a technique name from instance properties and makes it current on an effect. Selection
 * tries the exact name first and then a simplified one, so callers can ask for normal-mapped or
 * shadowed variants without knowing whether the effect has them.
 */
#include "render/EffectTechnique.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu/Effect.h"
#include "render/MeshInstance.h"

namespace Render {

// The longest result, RenderDiffuseShadowI_w3_m2, has 26 characters, so 27 bytes hold any name;
// snprintf cuts a longer one to size.
void techniqueName(char* out, size_t size, uint32_t flags, bool normalMap, int vertexFormat, bool instanced) {
    const char* kind = (flags & MeshInstance::NormalMapped) && normalMap ? "Normal" : "Diffuse";
    const char* shadow = (flags & MeshInstance::Shadowed) ? "Shadow" : "";
    // The four-matrix bit is tested first and wins when both matrix bits are set; vertexFormat
    // matters only for two matrices.
    const char* suffix = (flags & MeshInstance::FourMatrices) ? "_m4"
                         : (flags & MeshInstance::TwoMatrices) ? (vertexFormat == 2 ? "_w3_m2" : "_w1_m2")
                                                               : "_m1";
    std::snprintf(out, size, "Render%s%s%s%s", kind, shadow, instanced ? "I" : "", suffix);
}

namespace {

// Replaces every occurrence of word in place; word must not be empty, or the search would match at
// every position.
void removeAll(std::string& s, const char* word, const char* replacement) {
    size_t n = std::strlen(word);
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) {
        s.replace(at, n, replacement);
        // Continuing behind the inserted text keeps a replacement from being searched again, which
        // would loop forever if it contained word.
        at += std::strlen(replacement);
    }
}

} // namespace

bool selectTechnique(gpu::Effect* effect, const char* name) {
    if (!effect || !name) return false;
    if (effect->setTechnique(name)) return true;
    // For example, RenderNormalShadow_m1 becomes RenderDiffuse_m1, and RenderDiffuseShadowI_m4
    // becomes RenderDiffuseI_m4.
    std::string plain(name);
    removeAll(plain, "Normal", "Diffuse");
    removeAll(plain, "Shadow", "");
    removeAll(plain, "Editor", "");
    // An unchanged name has already failed above, so a second lookup could not succeed.
    if (plain == name) return false;
    return effect->setTechnique(plain.c_str());
}

} // namespace Render
