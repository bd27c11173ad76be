#pragma once
// Reading conventions shared by the vehicle definition readers: element
// look-ups and the conversion of attribute and element texts.
#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

class XMLNode;

namespace TrainXMLValues {

// Searched look-ups: elements by local name with any prefix, anywhere below
// `node`, depth-first in document order.
const XMLNode* findFirst(const XMLNode& node, const char* localName);
std::vector<const XMLNode*> findAll(const XMLNode& node, const char* localName);
// Direct child elements, in document order (names compared as written).
std::vector<const XMLNode*> childElements(const XMLNode& node);
// The first element child of a document (its root element), or null.
const XMLNode* rootElement(const XMLNode& document);

// The element's text, with blanks around it removed when `trim` is set.
String text(const XMLNode& element, bool trim);

// Decimal text-to-number conversions (C locale, leading blanks skipped,
// reading stops at the first character that does not fit; no number gives 0).
float toFloat(const String& text);
// Degrees converted to radians.
float toAngle(const String& text);
Vector3D toAngles(const Vector3D& degrees);
// As a 32-bit strtoul / strtol: out-of-range values saturate.
uint32_t toUInt(const String& text);
int32_t toInt(const String& text);
uint32_t toHex(const String& text);
// 1 only for exactly "true".
uint8_t toFlag(const String& text);

// Attribute shorthands.
float attrFloat(const XMLNode& element, const char* name);
float attrAngle(const XMLNode& element, const char* name);
uint32_t attrUInt(const XMLNode& element, const char* name);
int32_t attrInt(const XMLNode& element, const char* name);
uint8_t attrFlag(const XMLNode& element, const char* name);
// Attributes "x", "y", "z" (or other names) as a vector.
Vector3D attrVector(const XMLNode& element, const char* x, const char* y, const char* z);

// One line on the standard output.
void report(const char* format, ...);

// While it lives, report adds the name of this file to every line it prints.
class ReportSource {
public:
    explicit ReportSource(const String& name);
    ~ReportSource();

private:
    String name;
    const String* previous;
};

}  // namespace TrainXMLValues
