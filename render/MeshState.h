#pragma once
// Per-object drawing state of a shared mesh: the variant chosen for each
// switchable sub-mesh, the value of each lamp part, a colour, the matrix mode
// and flags. Stored in map files as a compact record (see write/read).
#include <cstdint>
#include <map>

class Stream;
struct MeshMovingPart;
namespace Scene { class BaseObject; }

struct SubMeshSelection {
    uint8_t flags = 0;     // copied from the sub-mesh; 3 = follows a terrain object's state
    uint8_t variant = 255; // variant id to draw; 255 draws nothing
    int32_t extra = 0;     // -1 when set from the mesh's defaults, 0 when created on demand
};

// The running value of one lamp part (0..1), moving toward its target.
struct MovingPartState {
    float value = 0.0f;
    float target = 0.0f;
    float delayTimer = 0.0f;
    const MeshMovingPart* part = nullptr; // owned by the mesh

    MovingPartState() = default;
    // value = target = the part's initial value, no delay waited yet.
    explicit MovingPartState(const MeshMovingPart* part);

    // One frame: choose the target from the part's conditional states, then
    // fall at once or rise after the part's delay, at 1/duration per second.
    void update(float dt, Scene::BaseObject* object);
};

class MeshState {
public:
    // Matrix modes held in the low two bits of drawMode.
    enum : uint32_t { DrawOneMatrix = 0, DrawPalette = 1, DrawTwoMatrices = 2, DrawFourMatrices = 3 };
    // Bit of flags: draw every instance singly, outside instancing groups.
    enum : uint32_t { FlagUnbatched = 1 };

    std::map<uint8_t, SubMeshSelection> selections;
    std::map<uint8_t, MovingPartState> parts;
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t drawMode = 0;
    uint32_t flags = 0;

    // Record: uint8 count, count x {uint8 key, uint8 flags, uint8 variant,
    // int32 extra} in ascending key order, then colour, drawMode, flags as
    // uint32. The count byte can hold at most 255 selections; a 256th (key
    // 255) is not written, so the count always matches the entries.
    void write(Stream& stream) const;

    // Reads a record into this state: stored selections are created when
    // missing and overwritten; other selections and the parts stay. A record
    // cut short raises StreamError.
    void read(Stream& stream);

    // Bytes write() produces for this state.
    unsigned recordSize() const;
};
