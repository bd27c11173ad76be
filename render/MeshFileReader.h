#pragma once
// Checked reading of mesh files: every read must deliver all its bytes and
// every count or offset must fit in what is left of the stream; otherwise a
// StreamError is raised and the mesh load ends with status 3.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

namespace MeshFile {

// Reads a stream through a buffer, so that the many small fields of a mesh
// body cost no call into the file each; large reads (vertex data) go to the
// stream directly. Positions and size are those of the stream.
class ReadBuffer : public Stream {
public:
    explicit ReadBuffer(Stream& inner);

    // Whole items only: a read that would pass the end reads nothing.
    unsigned read(void* destination, unsigned itemSize, unsigned itemCount) override;
    unsigned write(const void*, unsigned, unsigned) override { throw StreamError{514}; }
    void seek(int offset, int whence) override;
    int tell() override { return position; }
    int size() override { return total; }
    bool eof() override { return position >= total; }

private:
    Stream& inner;
    int total = 0;
    int position = 0;
    int innerPosition = -1;  // where the inner stream stands; -1 unknown
    std::vector<uint8_t> buffer;
    int bufferStart = 0;     // stream position of buffer[0]
    int bufferLength = 0;

    bool readInner(int at, void* destination, int size);
};

// Keeps the reason for failureReason and raises StreamError 257.
[[noreturn]] void fail(const char* reason);
// The reason given to the last fail on this thread, or null; clears it.
const char* takeFailureReason();

void readBytes(Stream& stream, void* destination, uint32_t size);

template <typename T> T read(Stream& stream) {
    T value{};
    readBytes(stream, &value, sizeof(T));
    return value;
}

inline FileKey readKey(Stream& stream) { return read<uint64_t>(stream); }
Vector3D readVector(Stream& stream);
// Bytes up to the next zero byte (consumed, not kept) or the stream's end.
String readString(Stream& stream);
// A uint16 count of records that take at least minRecordSize bytes each;
// fails when that many records cannot fit in the rest of the stream.
uint16_t readCount(Stream& stream, uint32_t minRecordSize);
// Skips size bytes, failing when they are not all there.
void skip(Stream& stream, uint64_t size);
// Bytes left between the stream's position and its end.
uint64_t remaining(Stream& stream);

} // namespace MeshFile
