#pragma once
// A tagged value (none, int, uint, float, bool, string) that converts to every
// other kind on request. Named object variables and mesh conditions use it.
#include <cstdint>
#include "foundation/String.h"

enum VariableValueType : uint8_t {
    VARIABLE_NONE = 0,
    VARIABLE_INT = 1,
    VARIABLE_UINT = 2,
    VARIABLE_FLOAT = 3,
    VARIABLE_BOOL = 4,
    VARIABLE_STRING = 5
};

class VariableValue {
public:
    uint8_t type;  // a VariableValueType; 6 and above behave like none
    union {
        int32_t i;
        uint32_t u;
        float f;
    } payload;     // bool is stored as the integer 0 or 1
    String text;   // the value of the string kind

    VariableValue();
    explicit VariableValue(int32_t value);
    explicit VariableValue(uint32_t value);
    explicit VariableValue(float value);
    explicit VariableValue(bool value);
    explicit VariableValue(const String& value);

    void setInt(int32_t value);
    void setUInt(uint32_t value);
    void setFloat(float value);
    void setBool(bool value);
    void setString(const String& value);

    int32_t toInt() const;
    uint32_t toUInt() const;
    float toFloat() const;
    bool toBool() const;
    String toString() const;

    // The right operand is converted to the left operand's kind; see the .cpp.
    bool operator==(const VariableValue& other) const;
    bool operator!=(const VariableValue& other) const;
    bool operator<(const VariableValue& other) const;
    bool operator<=(const VariableValue& other) const;
    bool operator>(const VariableValue& other) const;
    bool operator>=(const VariableValue& other) const;
};
