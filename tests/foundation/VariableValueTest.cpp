/*
 * Pins down how a value that carries a type tag converts to int, uint, float, bool and text, and
 * how two such values compare. Conversions and comparisons sit in tables: short helpers build the
 * operands, a loop runs each row through the calls under test, and the row's name or text is
 * printed on failure. Numbers beyond 32 bits have tests of their own, because a float and a text
 * with the same excess give different results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/VariableValue.h"

namespace {

// The text is wrapped in a String first: a bare pointer converts to bool by a built-in conversion,
// which overload resolution prefers to a user-defined one.
VariableValue S(const char* s) { return VariableValue(String(s)); }
VariableValue I(int32_t v) { return VariableValue(v); }
VariableValue U(uint32_t v) { return VariableValue(v); }
VariableValue F(float v) { return VariableValue(v); }
VariableValue B(bool v) { return VariableValue(v); }
// Compares unequal to everything, itself included, so it cannot stand in a table that checks
// results with EXPECT_EQ.
const float nan = std::numeric_limits<float>::quiet_NaN();

// asFloat is compared with ==, under which -0.0f equals 0.0f, so the sign of a negative zero shows
// up in asString alone.
struct Conversion {
    const char* name;
    VariableValue value;
    int32_t asInt;
    uint32_t asUInt;
    float asFloat;
    bool asBool;
    const char* asString;
};

// Negative numbers wrap as unsigned: -7 gives 4294967296 - 7 = 4294967289, and -2.7 is first cut
// to -2, then gives 4294967294. The largest uint has no exact float and rounds up to 4294967296.
// The text "1e3" is 1 as an integer, since reading stops at the 'e', but 1000 as a float. A text
// is true when it is not empty, so "0" and "abc" are true.
TEST(VariableValue, ConversionTable) {
    const Conversion cases[] = {
        {"none", VariableValue(), 0, 0, 0.0f, false, ""},
        {"int -7", I(-7), -7, 4294967289u, -7.0f, true, "-7"},
        {"uint max", U(4294967295u), -1, 4294967295u, 4294967296.0f, true, "4294967295"},
        {"float -2.7", F(-2.7f), -2, 4294967294u, -2.7f, true, "-2.700000"},
        {"float 0.1", F(0.1f), 0, 0, 0.1f, true, "0.100000"},
        {"float -0.0", F(-0.0f), 0, 0, -0.0f, false, "-0.000000"},
        {"bool true", B(true), 1, 1, 1.0f, true, "true"},
        {"bool false", B(false), 0, 0, 0.0f, false, "false"},
        {"string 12abc", S("12abc"), 12, 12, 12.0f, true, "12abc"},
        {"string blank 42", S(" 42"), 42, 42, 42.0f, true, " 42"},
        {"string abc", S("abc"), 0, 0, 0.0f, true, "abc"},
        {"string -5", S("-5"), -5, 4294967291u, -5.0f, true, "-5"},
        {"string 1e3", S("1e3"), 1, 1, 1000.0f, true, "1e3"},
        {"string 0", S("0"), 0, 0, 0.0f, true, "0"},
        {"empty string", S(""), 0, 0, 0.0f, false, ""},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(c.value.toInt(), c.asInt) << c.name;
        EXPECT_EQ(c.value.toUInt(), c.asUInt) << c.name;
        EXPECT_EQ(c.value.toFloat(), c.asFloat) << c.name;
        EXPECT_EQ(c.value.toBool(), c.asBool) << c.name;
        EXPECT_STREQ(c.value.toString().c_str(), c.asString) << c.name;
    }
    EXPECT_TRUE(F(nan).toBool());
}

// toInt clamps to the int32 limits, while toUInt keeps the low 32 bits of a 64-bit integer:
// 5000000000 - 4294967296 = 705032704. NaN gives 0 in both.
TEST(VariableValue, OutOfRangeFloatsSaturate) {
    EXPECT_EQ(F(3e9f).toInt(), INT32_MAX);
    EXPECT_EQ(F(-3e9f).toInt(), INT32_MIN);
    EXPECT_EQ(F(nan).toInt(), 0);
    EXPECT_EQ(F(nan).toUInt(), 0u);
    EXPECT_EQ(F(5e9f).toUInt(), (uint32_t)(5000000000ull & 0xFFFFFFFFu));
    EXPECT_EQ(F(1e30f).toUInt(), 0xFFFFFFFFu);  // INT64_MAX's low half
}

// Texts differ from floats here: "5000000000" gives UINT32_MAX instead of its low bits. A minus
// sign wraps only while the digits fit 32 bits: "-3000000000" gives 4294967296 - 3000000000 =
// 1294967296, but "-5000000000" gives the limit.
TEST(VariableValue, OutOfRangeTextsGiveTheLimit) {
    const struct { const char* text; int32_t asInt; uint32_t asUInt; } cases[] = {
        {"3000000000", INT32_MAX, 3000000000u},
        {"-3000000000", INT32_MIN, 1294967296u},
        {"5000000000", INT32_MAX, UINT32_MAX},
        {"-5000000000", INT32_MIN, UINT32_MAX},
        {"99999999999999999999999", INT32_MAX, UINT32_MAX},
        {"2147483647", INT32_MAX, 2147483647u},
        {"-2147483648", INT32_MIN, 2147483648u},
        {"4294967295", INT32_MAX, UINT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(c.text).toInt(), c.asInt) << c.text;
        EXPECT_EQ(S(c.text).toUInt(), c.asUInt) << c.text;
    }
}

TEST(VariableValue, SettersKeepOrReplaceText) {
    VariableValue v = S("hello");
    v.setInt(5);
    EXPECT_EQ(v.type, VARIABLE_INT);
    EXPECT_STREQ(v.toString().c_str(), "5");
    v.setString("x");
    EXPECT_EQ(v.type, VARIABLE_STRING);
    EXPECT_EQ(v.toInt(), 0);
    v.setBool(true);
    EXPECT_EQ(v.payload.i, 1);
    v.setUInt(7);
    v.setFloat(1.5f);
    EXPECT_EQ(v.toInt(), 1);
    // The copy holds text of its own, so a later setString on the source must not reach it.
    VariableValue copy = S("abc");
    VariableValue other(copy);
    copy.setString("changed");
    EXPECT_STREQ(other.text.c_str(), "abc");
    VariableValue odd;
    odd.type = 9;  // unknown tags behave like none
    EXPECT_EQ(odd.toInt(), 0);
    EXPECT_STREQ(odd.toString().c_str(), "");
    EXPECT_FALSE(odd == odd);
}

// Each operator has its own expected column because none follows from another: two equal strings
// are == but not <=, and for two none values even != is false.
struct Comparison {
    const char* name;
    VariableValue left, right;
    bool eq, ne, lt, le, gt, ge;
};

// For numbers the left operand picks the type. I(3) against 3.7 cuts the right side to 3 and finds
// them equal; the other way round 3.7 > 3. U(0) against -1 turns the right side into 4294967295,
// so 0 is less. A float on the left needs more than float precision: 4294967295 would round to
// 4294967296 and look equal. Strings and bools know only == and != against their own type, and
// mixing them with numbers makes all six false.
TEST(VariableValue, ComparisonTable) {
    const Comparison cases[] = {
        {"int 3 vs float 3.7 truncates", I(3), F(3.7f), true, false, false, true, false, true},
        {"float 3.7 vs int 3 is exact", F(3.7f), I(3), false, true, false, false, true, true},
        {"int -1 < uint 0 signed", I(-1), U(0), false, true, true, true, false, false},
        {"uint 0 vs int -1 unsigned", U(0), I(-1), false, true, true, true, false, false},
        {"uint vs float -1 keeps low bits", U(0xFFFFFFFFu), F(-1.0f), true, false, false, true, false, true},
        {"float vs uint exact", F(4294967296.0f), U(4294967295u), false, true, false, false, true, true},
        {"none vs none", VariableValue(), VariableValue(), false, false, false, false, false, false},
        {"string vs int", S("a"), I(1), false, false, false, false, false, false},
        {"strings equal", S("a"), S("a"), true, false, false, false, false, false},
        {"strings differ", S("a"), S("b"), false, true, false, false, false, false},
        {"bool vs int", B(true), I(1), false, false, false, false, false, false},
        {"bools", B(true), B(true), true, false, false, false, false, false},
        {"bools differ", B(true), B(false), false, true, false, false, false, false},
        {"nan vs float", F(nan), F(1.0f), false, true, false, false, false, false},
        {"float vs nan", F(1.0f), F(nan), false, true, false, false, false, false},
        {"int vs none", I(0), VariableValue(), false, false, false, false, false, false},
    };
    for (const Comparison& c : cases) {
        EXPECT_EQ(c.left == c.right, c.eq) << c.name;
        EXPECT_EQ(c.left != c.right, c.ne) << c.name;
        EXPECT_EQ(c.left < c.right, c.lt) << c.name;
        EXPECT_EQ(c.left <= c.right, c.le) << c.name;
        EXPECT_EQ(c.left > c.right, c.gt) << c.name;
        EXPECT_EQ(c.left >= c.right, c.ge) << c.name;
    }
}

}  // namespace
