/*
 * Supplies the checked reads that mesh loading is built on, and a stream that buffers another one.
 * The helpers compare a size with what remains before they read or move, and raise StreamError
 * when it does not fit; a reason given through fail waits in a per-thread slot until it is taken.
 * The buffered stream keeps its own position apart from the inner stream's, so it seeks there only
 * when the two differ.
 */
#include "render/MeshFileReader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace MeshFile {

namespace {
const int kBufferSize = 64 * 1024;
}

ReadBuffer::ReadBuffer(Stream& inner_) : inner(inner_) {
    mode = 1;
    total = inner.size() < 0 ? 0 : inner.size();
    position = inner.tell();
    if (position < 0) position = 0;
    innerPosition = position;
}

bool ReadBuffer::readInner(int at, void* destination, int size) {
    if (innerPosition != at) inner.seek(at, 0);
    // Marked unknown until the read succeeds, so that a failed read forces a seek before the next
    // one.
    innerPosition = -1;
    if (inner.read(destination, (unsigned)size, 1) != 1) return false;
    innerPosition = at + size;
    return true;
}

unsigned ReadBuffer::read(void* destination, unsigned itemSize, unsigned itemCount) {
    uint64_t n = (uint64_t)itemSize * itemCount;
    if (n == 0) return itemCount;
    // Done in 64 bits before anything moves. Passing it also proves that n fits the int used
    // below.
    if ((uint64_t)position + n > (uint64_t)total) return 0;
    uint8_t* out = (uint8_t*)destination;
    int size = (int)n;
    // Whatever the buffer holds of the range first.
    if (position >= bufferStart && position < bufferStart + bufferLength) {
        // A read may straddle the buffer's end: with 65536 bytes buffered from 0, 12 bytes at
        // 65530 take 6 from here and the other 6 from a refill at 65536.
        int available = bufferStart + bufferLength - position;
        int take = available < size ? available : size;
        std::memcpy(out, buffer.data() + (position - bufferStart), (size_t)take);
        out += take;
        position += take;
        size -= take;
    }
    if (size == 0) return itemCount;
    if (size >= kBufferSize / 2) {
        if (!readInner(position, out, size)) return 0;
        position += size;
        return itemCount;
    }
    int length = total - position < kBufferSize ? total - position : kBufferSize;
    // No larger than the rest of the file: most meshes are a few kilobytes.
    if ((int)buffer.size() < length) buffer.resize((size_t)length);
    // Emptied before the refill overwrites the bytes, so a failed read cannot leave old bounds
    // over new contents.
    bufferLength = 0;
    if (!readInner(position, buffer.data(), length)) return 0;
    bufferStart = position;
    bufferLength = length;
    std::memcpy(out, buffer.data(), (size_t)size);
    position += size;
    return itemCount;
}

void ReadBuffer::seek(int offset, int whence) {
    int64_t target = position;
    if (whence == 0) target = offset;
    else if (whence == 1) target = (int64_t)position + offset;
    else if (whence == 2) target = (int64_t)total + offset;
    // Standing exactly at the end is allowed. The buffer is kept, so going back inside it costs no
    // inner read.
    if (target < 0 || target > total) throw StreamError{257};
    position = (int)target;
}

namespace {
thread_local const char* failureReason = nullptr;
}

void fail(const char* reason) {
    // Only the pointer is kept, so the text must outlive the throw, as a string literal does.
    failureReason = reason;
    throw StreamError{257};
}

const char* takeFailureReason() {
    const char* reason = failureReason;
    failureReason = nullptr;
    return reason;
}

uint64_t remaining(Stream& stream) {
    int size = stream.size();
    int position = stream.tell();
    if (position < 0 || size < position) return 0;
    return (uint64_t)(size - position);
}

void readBytes(Stream& stream, void* destination, uint32_t size) {
    if (size == 0) return;
    // A file stream's read is not clipped at the end of its window, so the
    // size is checked before reading.
    if (remaining(stream) < size) throw StreamError{257};
    if (stream.read(destination, size, 1) != 1) throw StreamError{257};
}

Vector3D readVector(Stream& stream) {
    float v[3];
    readBytes(stream, v, sizeof(v));
    return Vector3D(v[0], v[1], v[2]);
}

String readString(Stream& stream) {
    std::string text;
    uint64_t left = remaining(stream);
    // Running out of bytes ends the text without an error, unlike the other readers here.
    while (left-- > 0) {
        char c = 0;
        if (stream.read(&c, 1, 1) != 1) break;
        if (c == 0) break;
        text += c;
    }
    return String(text.c_str());
}

uint16_t readCount(Stream& stream, uint32_t minRecordSize) {
    uint16_t count = read<uint16_t>(stream);
    // Checked before the caller reserves or loops: 100 records of at least 35 bytes need 3500
    // bytes left.
    if ((uint64_t)count * minRecordSize > remaining(stream)) fail("record count exceeds the file");
    return count;
}

void skip(Stream& stream, uint64_t size) {
    if (size > remaining(stream)) fail("skipped records exceed the file");
    stream.seek((int)size, 1);
}

} // namespace MeshFile
