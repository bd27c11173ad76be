/*
 * Reads and writes a memory block through one shared position, growing the block when a write runs
 * past its capacity. Range checks come before any copying, so a refused call throws StreamError
 * and leaves the position and contents as they were.
 */
#include "foundation/DataStream.h"

#include <cstring>

DataStream::DataStream(uint8_t* buffer, int size, bool ownsBuffer)
    : size_(size < 0 ? 0 : size), capacity(size < 0 ? 0 : size), buffer(buffer), ownsBuffer(ownsBuffer) {
    mode = 1;
}

DataStream::DataStream(bool ownsBuffer) : ownsBuffer(ownsBuffer) { mode = 1; }

DataStream::~DataStream() {
    if (ownsBuffer) delete[] buffer;
}

unsigned DataStream::read(void* destination, unsigned itemSize, unsigned itemCount) {
    // Multiplied in 64 bits, since two 32-bit counts could wrap to a small number and pass the
    // check.
    uint64_t n = (uint64_t)itemSize * itemCount;
    if (position < 0 || (uint64_t)position + n > (uint64_t)size_) throw StreamError{257};
    if (n) std::memcpy(destination, buffer + position, (size_t)n);
    position += (int32_t)n;
    return itemCount;
}

unsigned DataStream::write(const void* source, unsigned itemSize, unsigned itemCount) {
    uint64_t n = (uint64_t)itemSize * itemCount;
    if (position < 0 || (uint64_t)position + n > 0x7FFFFFFFu) throw StreamError{257};
    if ((uint64_t)position + n > (uint64_t)capacity) {
        // Grows by whole 1024-byte steps, always more than n: an empty stream given 10 bytes gets
        // 1024, and a capacity of 1000 given 1024 more gets 3048.
        uint64_t grown = (uint64_t)capacity + 1024 * (n / 1024 + 1);
        if (grown > 0x7FFFFFFFu) throw StreamError{257};
        uint8_t* larger = new uint8_t[(size_t)grown];
        if (buffer) {
            std::memcpy(larger, buffer, (size_t)capacity);
            // A buffer lent by the caller is the caller's to free; the grown
            // copy follows the same ownership.
            if (ownsBuffer) delete[] buffer;
        }
        buffer = larger;
        capacity = (int32_t)grown;
    }
    if (n) std::memcpy(buffer + position, source, (size_t)n);
    position += (int32_t)n;
    // Overwriting earlier bytes leaves the size alone; only writing past the end extends it.
    if (position > size_) size_ = position;
    return itemCount;
}

void DataStream::seek(int offset, int whence) {
    int64_t target;
    switch (whence) {
    case 0: target = offset; break;
    case 1: target = (int64_t)position + offset; break;
    case 2: target = (int64_t)size_ + offset; break;
    default: return;
    }
    // The end itself is a valid target, for appending; anything beyond it would leave a gap of
    // unset bytes.
    if (target < 0 || target > size_) throw StreamError{257};
    position = (int32_t)target;
}
