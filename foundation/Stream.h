#pragma once
// Byte streams: raw little-endian reads and writes plus text helpers.
#include <cstdint>
#include "foundation/String.h"

struct StreamError {
    int32_t code;
};

class Stream {
public:
    uint8_t mode = 0;            // bit 0 readable, bit 1 writable
    int32_t savedPosition = -1;  // remembered by a nested FileStream::open

    virtual ~Stream() {}
    virtual void close() {}
    virtual bool open() { return false; }
    virtual unsigned read(void* destination, unsigned itemSize, unsigned itemCount) = 0;
    virtual String readLine(int mode, bool trim);
    virtual unsigned write(const void* source, unsigned itemSize, unsigned itemCount) = 0;
    virtual void writeString(const String& text, int lineEnd, int indent);
    virtual void printf(const String& format, ...);
    virtual void seek(int offset, int whence) = 0;
    virtual int tell() = 0;
    virtual int size() = 0;
    virtual bool eof() = 0;

    // Little-endian value helpers over read/write (one item of the value's size).
    template <typename T> T readValue() { T v{}; read(&v, sizeof(T), 1); return v; }
    template <typename T> void writeValue(const T& v) { write(&v, sizeof(T), 1); }
};
