#pragma once
// Thrown by value when a mesh-tree file is rejected.
namespace Scene {

struct AnimationError {
    enum : int {
        BadMeshId = 1,   // a key names a node that does not exist
        BadTree = 2,     // no "meshtree", or a node pops past the object's matrix
        BadState = 3,    // an animation belongs to an undeclared state
        BadDocument = 4, // no "animating" root, or the XML is malformed
        TooLarge = 5     // the keys of one animation would need too much memory
    };
    int code;

    // A short description of the code, for messages.
    static const char* describe(int code) {
        switch (code) {
        case BadMeshId: return "a key names a mesh node that does not exist";
        case BadTree: return "no mesh tree, or a node pops more matrices than were pushed";
        case BadState: return "an animation belongs to a state that is not declared";
        case BadDocument: return "no \"animating\" root element, or malformed XML";
        case TooLarge: return "an animation has too many keys for its nodes";
        default: return "unknown error";
        }
    }
};

} // namespace Scene
