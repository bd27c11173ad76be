/*
 * Reads conditions from a mesh file and tests them against an object's variables or the clock. A
 * list hands the same object and time to its conditions in file order and stops at the first that
 * fails. Each condition either takes the blink test, which needs no object, or fetches its
 * variable and compares it with the stored constant, provided both are of the same kind.
 */
#include "render/MeshCondition.h"

#include <cmath>
#include <cstring>

#include "foundation/Clock.h"
#include "render/MeshFileReader.h"
#include "scene/RenderLink.h"

namespace {

// Tags of 6 and more behave like none.
uint8_t kindOf(const VariableValue& v) { return v.type <= 5 ? v.type : 0; }

// With floats, a NaN on either side fails every code but NotEqual. The bit and blink codes end in
// the default and give false.
template <typename T> bool ordered(uint8_t code, T a, T b) {
    switch (code) {
    case MeshCondition::Equal: return a == b;
    case MeshCondition::NotEqual: return a != b;
    case MeshCondition::Less: return a < b;
    case MeshCondition::LessEqual: return a <= b;
    case MeshCondition::Greater: return a > b;
    case MeshCondition::GreaterEqual: return a >= b;
    default: return false;
    }
}

} // namespace

void MeshCondition::read(Stream& stream, uint32_t /*version*/) {
    variable = MeshFile::readString(stream);
    compare = MeshFile::read<uint8_t>(stream);
    uint8_t type = MeshFile::read<uint8_t>(stream);
    // The type byte decides how much follows: an unlisted type consumes nothing more, so the next
    // record starts right after it.
    switch (type) {
    case 1: value = VariableValue(MeshFile::read<int32_t>(stream)); break;
    case 2: value = VariableValue(MeshFile::read<uint32_t>(stream)); break;
    case 3: value = VariableValue(MeshFile::read<float>(stream)); break;
    // Takes four bytes, and only exactly 1 means true: a stored 2 reads as false.
    case 4: value = VariableValue(MeshFile::read<uint32_t>(stream) == 1); break;
    case 5: value = VariableValue(MeshFile::readString(stream)); break;
    default: value = VariableValue(); break;
    }
}

bool MeshCondition::blinkHolds(uint8_t code, float period, double time) {
    float q = (float)(time / (double)period);
    int64_t n = 0;
    // Out of range (including a zero period) counts as period 0.
    if (std::isfinite(q) && std::fabs(q) < 9.2233720368547758e18f) n = (int64_t)q;
    // Tested against 0 rather than 1 because a negative odd n leaves a remainder of -1.
    bool odd = (n % 2) != 0;
    return code == Blink ? odd : !odd;
}

bool MeshCondition::compareWith(const VariableValue& v) const {
    uint8_t kind = kindOf(value);
    // Nothing is converted: an int 5 against a uint 5 fails every code, even NotEqual.
    if (kindOf(v) != kind) return false;
    switch (kind) {
    case 1: return ordered<int32_t>(compare, v.toInt(), value.toInt());
    case 2: {
        uint32_t a = v.toUInt(), b = value.toUInt();
        if (compare == AnyBitSet) return (a & b) != 0;
        if (compare == NoBitSet) return (a & b) == 0;
        return ordered<uint32_t>(compare, a, b);
    }
    case 3: return ordered<float>(compare, v.toFloat(), value.toFloat());
    case 4:
        if (compare > NotEqual) return false;
        return ordered<bool>(compare, v.toBool(), value.toBool());
    case 5: {
        if (compare > NotEqual) return false;
        bool same = std::strcmp(v.toString().c_str(), value.toString().c_str()) == 0;
        return compare == Equal ? same : !same;
    }
    default: return compare == NotEqual;
    }
}

bool MeshCondition::evaluateAt(Scene::BaseObject* object, double time) const {
    // Must precede the null check, as a blink holds or fails without an object.
    if (compare == Blink || compare == BlinkInverse) return blinkHolds(compare, value.toFloat(), time);
    if (!object) return false;
    return compareWith(Scene::readObjectVariable(object, variable));
}

bool MeshCondition::evaluate(Scene::BaseObject* object) const { return evaluateAt(object, getTime()); }

void MeshConditionList::read(Stream& stream, uint32_t version) {
    // A condition takes at least 3 bytes: an empty name, compare and type.
    uint16_t count = MeshFile::readCount(stream, 3);
    conditions.clear();
    conditions.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        conditions.emplace_back();
        conditions.back().read(stream, version);
    }
}

// Taking the time once for the whole list keeps blinks of equal period in step within one test.
bool MeshConditionList::holdsAt(Scene::BaseObject* object, double time) const {
    for (const MeshCondition& c : conditions)
        if (!c.evaluateAt(object, time)) return false;
    return true;
}

bool MeshConditionList::holds(Scene::BaseObject* object) const {
    if (conditions.empty()) return true;
    return holdsAt(object, getTime());
}
