#pragma once
// Technique names of the effect and their selection.
#include <cstddef>
#include <cstdint>

namespace gpu { class Effect; }

namespace Render {

// "Render" + ("Normal" | "Diffuse") + ("Shadow" | "") + suffix, the suffix by
// the matrix bits of the instance flags: "_m4", "_w3_m2" (72-byte vertices)
// or "_w1_m2", "_m1"; instanced names put "I" before it. The kind is
// "Normal" when flags ask for it (0x10) and normalMap is true; "Shadow" when
// flags have 0x20.
void techniqueName(char* out, size_t size, uint32_t flags, bool normalMap, int vertexFormat, bool instanced);

// Selects the technique. The effect defines only the plain diffuse
// techniques: a name it lacks falls back to the same name with "Normal" read
// as "Diffuse" and without "Shadow" and "Editor". False (nothing selected)
// when neither exists.
bool selectTechnique(gpu::Effect* effect, const char* name);

} // namespace Render
