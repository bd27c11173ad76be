/*
 * Checks how a mesh condition compares a scene object's variable with a constant, how it blinks
 * with the time it is given, how a list combines its members and how a list is read from bytes.
 * The evaluation tests build conditions in memory and pass in the object and the time, so no real
 * clock is involved. The reading tests lay out the bytes by hand and look at the decoded fields or
 * the exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixtures/MeshWriter.h"
#include "foundation/DataStream.h"
#include "render/MeshCondition.h"
#include "scene/BaseObject.h"

namespace {

class ConditionObject : public Scene::BaseObject {
public:
    ConditionObject() : BaseObject(0, nullptr) {}
    void destroy() override { delete this; }
    VariableValue getSystemVariable(const String& name) override {
        // The kind matters as much as the number: an int 3 in a condition would not equal this
        // unsigned 3.
        if (name == "@stateid") return VariableValue((uint32_t)3);
        return VariableValue();
    }
};

VariableValue ofKind(uint8_t kind) {
    VariableValue v;
    v.type = kind;
    return v;
}

MeshCondition condition(const char* variable, uint8_t compare, const VariableValue& value) {
    MeshCondition c;
    c.variable = variable;
    c.compare = compare;
    c.value = value;
    return c;
}

// Codes in the order of the expected strings; 9 and 15 are not comparisons.
const uint8_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 15};

struct CompareCase {
    const char* what;
    bool hasVariable;
    VariableValue variable;
    VariableValue constant;
    const char* expected; // one T/F per entry of kCodes
};

// For 3 against 5, FTTTFFFFFF says that codes 1, 2 and 3 (not equal, less, less or equal) hold,
// while 0, 4 and 5 (equal, greater, greater or equal) do not. Codes 6 and 7 ask whether two
// unsigned values share a bit or share none: 6 and 1 are 110 and 001, so 7 holds. Bools and
// strings answer only to codes 0 and 1. Int against uint fails every code, even not equal, whereas
// none against none counts as not equal.
TEST(MeshCondition, ComparesByKindAndCode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CompareCase cases[] = {
        {"int less", true, VariableValue((int32_t)3), VariableValue((int32_t)5), "FTTTFFFFFF"},
        {"int equal", true, VariableValue((int32_t)5), VariableValue((int32_t)5), "TFFTFTFFFF"},
        {"int signed", true, VariableValue((int32_t)-1), VariableValue((int32_t)0), "FTTTFFFFFF"},
        {"uint unsigned, bits shared", true, VariableValue(0xFFFFFFFFu), VariableValue(1u), "FTFFTTTFFF"},
        {"uint no bits shared", true, VariableValue(6u), VariableValue(1u), "FTFFTTFTFF"},
        {"float less", true, VariableValue(1.5f), VariableValue(2.5f), "FTTTFFFFFF"},
        {"float NaN", true, VariableValue(nan), VariableValue(1.0f), "FTFFFFFFFF"},
        {"bool equal", true, VariableValue(true), VariableValue(true), "TFFFFFFFFF"},
        {"bool differ", true, VariableValue(false), VariableValue(true), "FTFFFFFFFF"},
        {"string differ", true, VariableValue(String("a")), VariableValue(String("b")), "FTFFFFFFFF"},
        {"string equal", true, VariableValue(String("abc")), VariableValue(String("abc")), "TFFFFFFFFF"},
        {"int vs uint", true, VariableValue((int32_t)5), VariableValue(5u), "FFFFFFFFFF"},
        {"float vs int", true, VariableValue(5.0f), VariableValue((int32_t)5), "FFFFFFFFFF"},
        {"missing vs int", false, VariableValue(), VariableValue((int32_t)0), "FFFFFFFFFF"},
        {"missing vs none", false, VariableValue(), VariableValue(), "FTFFFFFFFF"},
        {"tag 7 acts as none", true, ofKind(7), VariableValue(), "FTFFFFFFFF"},
    };
    for (const CompareCase& c : cases) {
        // A fresh object per case keeps one case's Signal from reaching the next.
        ConditionObject object;
        if (c.hasVariable) object.variable("Signal") = c.variable;
        std::string got;
        for (uint8_t code : kCodes) {
            // The name is looked up without regard to case.
            MeshCondition cond = condition("signal", code, c.constant);
            got += cond.evaluateAt(&object, 0.0) ? 'T' : 'F';
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The stored 9 must lose to the 3 that getSystemVariable returns. A null object differs from an
// object without the variable: not equal against none holds for the latter and fails for the
// former.
TEST(MeshCondition, SystemVariablesAskTheObject) {
    ConditionObject object;
    // A stored variable of the same name is not consulted.
    object.variable("@stateid") = VariableValue(9u);
    EXPECT_TRUE(condition("@stateid", MeshCondition::Equal, VariableValue(3u)).evaluateAt(&object, 0));
    EXPECT_FALSE(condition("@stateid", MeshCondition::Equal, VariableValue(9u)).evaluateAt(&object, 0));
    // Without an object only the blink codes can hold.
    EXPECT_FALSE(condition("x", MeshCondition::NotEqual, VariableValue()).evaluateAt(nullptr, 0));
    EXPECT_TRUE(condition("x", MeshCondition::BlinkInverse, VariableValue(1.0f)).evaluateAt(nullptr, 0.5));
}

// Blink holds while the whole part of time / period is odd, so each phase lasts one period: with
// 0.5 it is off from 0 to 0.5 and on from 0.5 to 1. A period of zero or a quotient too large
// counts as even, which leaves Blink off and BlinkInverse on.
TEST(MeshCondition, BlinksWithTheClock) {
    struct Case {
        VariableValue period;
        double time;
        bool odd; // code 16; code 17 is the opposite
    } cases[] = {
        {VariableValue(0.5f), 2.4, false},        // q = 4.8, n = 4
        {VariableValue(0.5f), 2.6, true},         // n = 5
        {VariableValue(String("0.5")), 2.6, true}, // any kind that converts
        {VariableValue((int32_t)1), 1.5, true},
        {VariableValue(0.0f), 3.0, false},        // no period: even
        {VariableValue(1e-30f), 1e10, false},     // quotient beyond 64 bits: even
    };
    for (const Case& c : cases) {
        EXPECT_EQ(condition("", MeshCondition::Blink, c.period).evaluateAt(nullptr, c.time), c.odd) << c.time;
        EXPECT_EQ(condition("", MeshCondition::BlinkInverse, c.period).evaluateAt(nullptr, c.time), !c.odd)
            << c.time;
    }
}

TEST(MeshCondition, ListHoldsWhenEveryMemberHolds) {
    ConditionObject object;
    object.variable("a") = VariableValue((int32_t)1);
    MeshConditionList list;
    EXPECT_TRUE(list.holdsAt(&object, 0)); // empty
    list.conditions.push_back(condition("a", MeshCondition::Equal, VariableValue((int32_t)1)));
    EXPECT_TRUE(list.holdsAt(&object, 0));
    // The object has no variable b, so this member fails, and one failing member is enough to fail
    // the list.
    list.conditions.push_back(condition("b", MeshCondition::Equal, VariableValue((int32_t)1)));
    EXPECT_FALSE(list.holdsAt(&object, 0));
}

// A record is a zero-terminated name, a compare byte, a type byte and a value whose length depends
// on the type. Reading a wrong length for one record would shift all later ones, which the records
// after the unknown type would reveal.
TEST(MeshCondition, ReadsEveryValueType) {
    using MeshWriter::Condition;
    std::vector<Condition> written = {
        Condition::ofInt("i", 2, -7),
        Condition::ofUInt("u", 6, 0x80000001u),
        Condition::ofFloat("f", 4, 2.5f),
        Condition::ofType("unknown", 1, 6), // no value bytes
        Condition::ofBool("b", 0, true),
        Condition::ofString("s", 1, "text"),
        Condition::ofType("none", 1, 0),
    };
    written[4].raw = 2; // only a stored 1 means true
    // count + records, as every condition list is stored
    MeshWriter::Bytes list;
    // Low byte of a two-byte count; the zero after it is right for up to 255 records.
    list.push_back((uint8_t)written.size());
    list.push_back(0);
    for (const Condition& c : written) {
        list.insert(list.end(), c.variable.begin(), c.variable.end());
        list.push_back(0);
        list.push_back(c.compare);
        list.push_back(c.type);
        // The lowest byte goes first: 0x80000001 is stored as 01 00 00 80.
        if (c.type >= 1 && c.type <= 4)
            for (int k = 0; k < 4; ++k) list.push_back((uint8_t)(c.raw >> (8 * k)));
        if (c.type == 5) {
            list.insert(list.end(), c.text.begin(), c.text.end());
            list.push_back(0);
        }
    }
    DataStream stream(list.data(), (int)list.size(), false);
    MeshConditionList read;
    read.read(stream, 2);
    EXPECT_EQ(stream.tell(), (int)list.size());
    ASSERT_EQ(read.size(), written.size());
    const auto& c = read.conditions;
    EXPECT_EQ(c[0].variable, "i");
    EXPECT_EQ(c[0].compare, 2);
    EXPECT_EQ(c[0].value.type, 1);
    EXPECT_EQ(c[0].value.toInt(), -7);
    EXPECT_EQ(c[1].value.type, 2);
    EXPECT_EQ(c[1].value.toUInt(), 0x80000001u);
    EXPECT_EQ(c[2].value.type, 3);
    EXPECT_EQ(c[2].value.toFloat(), 2.5f);
    // The unknown type 6 comes back as kind none, yet its record stays in the list and keeps its
    // name.
    EXPECT_EQ(c[3].value.type, 0);
    EXPECT_EQ(c[3].variable, "unknown");
    EXPECT_EQ(c[4].value.type, 4);
    EXPECT_FALSE(c[4].value.toBool());
    EXPECT_EQ(c[5].value.type, 5);
    EXPECT_EQ(c[5].value.toString(), "text");
    EXPECT_EQ(c[6].value.type, 0);
}

TEST(MeshCondition, TruncatedListRaises) {
    // The bytes give count 2, name a, compare 0, type 1, then 5 and 0 as two of the four value
    // bytes, so the read runs out inside the first value.
    const uint8_t bytes[] = {2, 0, 'a', 0, 0, 1, 5, 0}; // second condition and part of the first missing
    DataStream stream(const_cast<uint8_t*>(bytes), sizeof(bytes), false);
    MeshConditionList list;
    EXPECT_THROW(list.read(stream, 1), StreamError);
}

} // namespace
