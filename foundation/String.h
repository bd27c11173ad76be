#pragma once
// The program's own byte string: an exact-size heap buffer holding the text
// and one terminating zero. Never null; compares like strcmp.
#include <cstdint>
#include <cstring>
#include <vector>

struct Vector2D;
struct ScreenPoint;
struct Vector3D;

class String {
public:
    char* data;
    uint32_t length;

    String();
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    static String repeat(const char& character, const unsigned& count);
    static String format(const String& format, ...);

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator+=(const char* text);
    String& operator+=(const String& text) { return *this += text.data; }
    String& operator+=(char character);

    String substr(unsigned position, unsigned count = 0xFFFFFFFFu) const;
    std::vector<String> split(const char& separator, unsigned start = 0) const;

    Vector2D toFloatPair() const;
    ScreenPoint toShortPair() const;
    Vector3D toVector3D() const;

    const char* c_str() const { return data; }
    bool empty() const { return length == 0; }
    char operator[](unsigned i) const { return data[i]; }

    friend bool operator==(const String& a, const String& b) { return std::strcmp(a.data, b.data) == 0; }
    friend bool operator!=(const String& a, const String& b) { return std::strcmp(a.data, b.data) != 0; }
    friend bool operator<(const String& a, const String& b) { return std::strcmp(a.data, b.data) < 0; }
    friend bool operator>(const String& a, const String& b) { return std::strcmp(a.data, b.data) > 0; }
    friend bool operator==(const String& a, const char* b) { return std::strcmp(a.data, b) == 0; }
    friend bool operator!=(const String& a, const char* b) { return std::strcmp(a.data, b) != 0; }
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
