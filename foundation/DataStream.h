/*
 * Keeps the bytes in use (size_) apart from the bytes allocated (capacity): reads and seeks stop
 * at the first, writes can extend both.
 */
#pragma once
#include "foundation/Stream.h"

// A stream over a block of memory.
class DataStream : public Stream {
public:
    int32_t position = 0;
    int32_t size_ = 0;
    int32_t capacity = 0;
    uint8_t* buffer = nullptr;
    // When true, the destructor frees the buffer with delete[], so it must come from new[].
    bool ownsBuffer;

    DataStream(uint8_t* buffer, int size, bool ownsBuffer);
    explicit DataStream(bool ownsBuffer);
    ~DataStream() override;

    unsigned read(void* destination, unsigned itemSize, unsigned itemCount) override;
    unsigned write(const void* source, unsigned itemSize, unsigned itemCount) override;
    void seek(int offset, int whence) override;
    int tell() override { return position; }
    int size() override { return size_; }
    // The unsigned comparison makes a negative position count as the end.
    bool eof() override { return (uint32_t)position >= (uint32_t)size_; }
};
