// The comma-separated number pairs and triples of String.
#include "foundation/String.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "foundation/ScreenPoint.h"
#include "foundation/Vector2D.h"
#include "foundation/Vector3D.h"

namespace {

// Numbers in attribute values always use a full stop, whatever the process locale.
locale_t classicLocale() {
    static locale_t locale = ::newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

double toDouble(const std::string& text) { return ::strtod_l(text.c_str(), nullptr, classicLocale()); }

int16_t toShort(const std::string& text) {
    long value = ::strtol_l(text.c_str(), nullptr, 10, classicLocale());
    return (int16_t)(uint16_t)(unsigned long)value;
}

// The parts before and after the first comma; second is empty without a comma.
void splitOnce(const String& text, std::string& first, std::string& second) {
    const char* comma = std::strchr(text.data, ',');
    if (!comma) {
        first.assign(text.data, text.length);
        second.clear();
        return;
    }
    first.assign(text.data, (size_t)(comma - text.data));
    second.assign(comma + 1);
}

} // namespace

Vector2D String::toFloatPair() const {
    std::string first, second;
    splitOnce(*this, first, second);
    return Vector2D((float)toDouble(first), (float)toDouble(second));
}

ScreenPoint String::toShortPair() const {
    std::string first, second;
    splitOnce(*this, first, second);
    return ScreenPoint(toShort(first), toShort(second));
}

Vector3D String::toVector3D() const {
    std::string x, rest, y, z;
    splitOnce(*this, x, rest);
    String tail(rest.c_str());
    splitOnce(tail, y, z);
    return Vector3D((float)toDouble(x), (float)toDouble(y), (float)toDouble(z));
}
