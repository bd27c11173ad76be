#pragma once
// Hand-made "editor.dat" bytes for the editor tests, field by field, so that
// the reader is checked against the layout rather than against our writer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/DataStream.h"

namespace editortest {

struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { data.push_back((char)v); return *this; }
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& u64(uint64_t v) { return raw(&v, 8); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    Bytes& text(const char* t) { data.append(t); data.push_back('\0'); return *this; }
    Bytes& raw(const void* p, size_t n) { data.append((const char*)p, n); return *this; }
    // Record head: id, flags, kind, value.
    Bytes& head(uint64_t id, uint32_t flags, uint16_t kind, uint32_t value = 0) {
        return u64(id).u32(flags).u16(kind).u32(value);
    }
    // No names, segments, boxes or variables after the head.
    Bytes& emptyTail() { return u16(0).u16(0).u16(0).u16(0).u32(0); }
};

inline std::unique_ptr<DataStream> reader(const std::string& bytes) {
    uint8_t* copy = new uint8_t[bytes.size() + 1];
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return std::unique_ptr<DataStream>(new DataStream(copy, (int)bytes.size(), true));
}

template <typename Write>
std::string written(Write write) {
    DataStream out(true);
    out.mode = 3;
    write(out);
    return std::string((const char*)out.buffer, (size_t)out.size());
}

}  // namespace editortest
