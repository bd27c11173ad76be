#pragma once
// A test of one named object variable against a constant stored in a mesh
// file, or a blink of the program clock. Conditions come in lists that hold
// when every member holds (an empty list always holds).
#include <cstdint>
#include <vector>
#include "foundation/String.h"
#include "foundation/VariableValue.h"

class Stream;
namespace Scene { class BaseObject; }

class MeshCondition {
public:
    enum Compare : uint8_t {
        Equal = 0,
        NotEqual = 1,
        Less = 2,
        LessEqual = 3,
        Greater = 4,
        GreaterEqual = 5,
        AnyBitSet = 6,   // uint only: (variable & value) != 0
        NoBitSet = 7,    // uint only: (variable & value) == 0
        Blink = 16,      // true in odd periods of the clock, period = value
        BlinkInverse = 17,
    };

    String variable;   // "@name" asks the object's system variables
    uint8_t compare = Equal;
    VariableValue value;

    // Record: str variable, uint8 compare, uint8 value type, then the value
    // (4 bytes for types 1-4, a zero-terminated text for 5, nothing else).
    void read(Stream& stream, uint32_t version);

    // The test on the object at the program clock's current time. The object
    // may be null only for the blink codes (a null object otherwise fails).
    bool evaluate(Scene::BaseObject* object) const;
    // The same at a given clock time in seconds.
    bool evaluateAt(Scene::BaseObject* object, double time) const;

    // The comparison of a fetched variable value with the constant.
    bool compareWith(const VariableValue& variableValue) const;
    // Blink codes: q = time / period as float, n = trunc(q); 16 holds for
    // odd n, 17 for even n. A period of 0 or a quotient out of the 64-bit
    // range counts as n = 0.
    static bool blinkHolds(uint8_t code, float period, double time);
};

// Conditions in file order: uint16 count, then the records.
class MeshConditionList {
public:
    std::vector<MeshCondition> conditions;

    void read(Stream& stream, uint32_t version);
    bool holds(Scene::BaseObject* object) const;
    bool holdsAt(Scene::BaseObject* object, double time) const;
    bool empty() const { return conditions.empty(); }
    size_t size() const { return conditions.size(); }
};
