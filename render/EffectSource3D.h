#pragma once
// The 3D part of the effect source: the blended and instanced mesh
// techniques, scroll and split-flap displays, the terrain and the sky. It is
// appended to the effect's base source (render/EffectResource.cpp), whose
// common section it builds on.

namespace Render {

const char* effectSource3D();

} // namespace Render
