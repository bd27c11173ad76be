#pragma once
// The program's own byte string: the text and one terminating zero. Short
// texts are kept inside the object, longer ones in a heap buffer whose
// capacity is kept in the unused inline bytes (appends grow it geometrically).
// `data` is never null; compares like strcmp.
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

    String() noexcept : data(local), length(0) { local[0] = 0; }
    String(const char* text);
    String(const char* text, uint32_t length);  // exactly `length` bytes
    String(const String& other) : String(other.data, other.length) {}
    String(String&& other) noexcept;
    ~String() {
        if (data != local) delete[] data;
    }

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

private:
    // Texts up to this many bytes live in `local` (the object stays 32 bytes).
    static const uint32_t localCapacity = 19;
    char local[localCapacity + 1];

    // On a string that holds nothing yet: room for `size` bytes and the zero,
    // which is written; the caller fills the bytes.
    char* prepare(uint32_t size);
    // Bytes the current buffer holds besides the zero.
    uint32_t capacity() const;
    // A heap buffer of `size` bytes and the zero; records the capacity in `local`.
    char* allocate(uint32_t size);
    void appendBytes(const char* bytes, uint32_t count);

    friend String operator+(const String& left, const String& right);
    friend String operator+(const String& left, const char* right);
    friend String operator+(const char* left, const String& right);
    static String join(const char* left, uint32_t leftLength, const char* right, uint32_t rightLength);
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
