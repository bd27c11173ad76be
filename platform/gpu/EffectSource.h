#pragma once
// The effect source text split into its sections (see Effect.h for the layout).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gpu {

struct EffectSource {
    struct Technique {
        std::string name, vertex, fragment;
    };
    std::string common;
    std::map<std::string, std::string> vertexStages;
    std::map<std::string, std::string> fragmentStages;
    std::vector<Technique> techniques;
    std::map<std::string, int32_t> constants;
    // Sampler states by texture parameter name.
    struct Sampler {
        uint32_t filter = 0;         // FilterPoint, FilterLinear or FilterAnisotropic
        uint32_t maxAnisotropy = 1;
    };
    std::map<std::string, Sampler> samplers;
    // Fragment stages whose output alpha is 1 or the alpha sampled from one
    // of the listed textures (none: always 1).
    std::map<std::string, std::vector<std::string>> alphaSources;
    // First line of common/stage code in the source, for messages.
    std::map<std::string, int> stageLines;

    // False with a message for a malformed section line or a technique that
    // names a missing stage.
    bool parse(const char* source, std::string* error);
    const Technique* technique(const std::string& name) const;
};

}  // namespace gpu
