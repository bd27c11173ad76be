/*
 * Splits effect source into stage code, techniques and settings in one pass over its lines. A line
 * starting with '@' opens a code section or states one setting; other lines are appended to the
 * section that is open. Techniques are checked against the stages at the end, so they may come
 * before the stages they name. On failure the fields keep what was read so far.
 */
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/GpuTypes.h"
#include <cstdlib>
#include <sstream>

namespace gpu {

static std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool EffectSource::parse(const char* source, std::string* error) {
    common.clear();
    vertexStages.clear();
    fragmentStages.clear();
    techniques.clear();
    constants.clear();
    samplers.clear();
    alphaSources.clear();
    stageLines.clear();
    auto fail = [&](int line, const std::string& text) {
        if (error) *error = "effect(" + std::to_string(line) + "): " + text;
        return false;
    };
    if (!source) return fail(0, "no source");

    std::string* section = nullptr;
    int lineNumber = 0;
    const char* p = source;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\n') end++;
        std::string line(p, end);
        // Steps over the newline, but stays on the terminator when the last line has none, so the
        // loop ends.
        p = *end ? end + 1 : end;
        lineNumber++;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] != '@') {
            // Blank and comment lines inside a section are kept, so the line numbers of the code
            // stay in step with the source.
            if (section) {
                *section += line;
                *section += '\n';
            } else if (first != std::string::npos && line.compare(first, 2, "//") != 0) {
                return fail(lineNumber, "code outside a section");
            }
            continue;
        }
        // There is at least one word, since the line has an '@' here. Splitting at white space
        // also drops a trailing carriage return.
        std::vector<std::string> w = words(line.substr(first));
        const std::string& kind = w[0];
        std::string header = "#line " + std::to_string(lineNumber + 1) + "\n";
        if (kind == "@common" && w.size() == 1) {
            // Repeated @common sections add up, each with its own line header, whereas a repeated
            // stage is an error.
            section = &common;
            *section += header;
        } else if ((kind == "@vertex" || kind == "@fragment") && w.size() == 2) {
            auto& stages = kind == "@vertex" ? vertexStages : fragmentStages;
            if (stages.count(w[1])) return fail(lineNumber, "stage " + w[1] + " defined twice");
            // The pointer stays valid while more stages are added, because std::map does not move
            // its elements.
            section = &stages[w[1]];
            *section = header;
            stageLines[w[1]] = lineNumber + 1;
        } else if (kind == "@technique" && w.size() == 4) {
            techniques.push_back({w[1], w[2], w[3]});
            // Closes the section: code after a one-line setting is rejected instead of joining the
            // stage above.
            section = nullptr;
        } else if (kind == "@int" && w.size() == 3) {
            char* tail = nullptr;
            // Base 0 takes the prefix into account: "0x10" gives 16 and "010" gives 8. Trailing
            // characters make the line fail.
            long v = std::strtol(w[2].c_str(), &tail, 0);
            if (!tail || *tail) return fail(lineNumber, "bad integer " + w[2]);
            constants[w[1]] = int32_t(v);
            section = nullptr;
        } else if (kind == "@alpha" && w.size() >= 2) {
            // With no textures listed the entry is an empty list, which still differs from a stage
            // that has no entry.
            alphaSources[w[1]].assign(w.begin() + 2, w.end());
            section = nullptr;
        } else if (kind == "@sampler" && w.size() == 4) {
            Sampler sampler;
            if (w[2] == "point") sampler.filter = FilterPoint;
            else if (w[2] == "linear") sampler.filter = FilterLinear;
            else if (w[2] == "anisotropic") sampler.filter = FilterAnisotropic;
            else return fail(lineNumber, "bad filter " + w[2]);
            char* tail = nullptr;
            long a = std::strtol(w[3].c_str(), &tail, 10);
            if (!tail || *tail || a < 1 || a > 16) return fail(lineNumber, "bad anisotropy " + w[3]);
            sampler.maxAnisotropy = uint32_t(a);
            samplers[w[1]] = sampler;
            section = nullptr;
        } else {
            return fail(lineNumber, "bad section line: " + line.substr(first));
        }
    }
    for (const Technique& t : techniques) {
        if (!vertexStages.count(t.vertex)) return fail(0, "technique " + t.name + ": no vertex stage " + t.vertex);
        if (!fragmentStages.count(t.fragment))
            return fail(0, "technique " + t.name + ": no fragment stage " + t.fragment);
    }
    return true;
}

const EffectSource::Technique* EffectSource::technique(const std::string& name) const {
    // With two techniques of one name the first in the source is found.
    for (const Technique& t : techniques)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace gpu
