/*
 * Reads and writes a standard file, optionally through a window: the class keeps absolute offsets,
 * while tell and seeks from the start count from the window's first byte. The constructor covers
 * the whole file and setWindow narrows it. filePosition mirrors the C file's own offset, so each
 * operation that moves the file must also update it. Calling open on an open stream only saves the
 * position, and the next close returns there instead of closing the file.
 */
#include "foundation/FileStream.h"

#include <cstdio>

#include "platform/sys/Path.h"

FileStream::FileStream(const String& path, int mode) : path(path) {
    // Other modes must be turned away before the file is opened, since the choice below would
    // treat them as "wb" and empty the file.
    if (mode != 1 && mode != 2) throw StreamError{514};
    this->mode = (uint8_t)mode;
    file = sys::openFile(path.c_str(), mode == 1 ? "rb" : "wb");
    if (!file) {
        std::printf("Could not open %s\n", path.c_str());
        std::fflush(stdout);
        throw StreamError{1};
    }
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    filePosition = 0;
    // ftell gives -1 on failure, which counts as an empty file.
    length = end > 0 ? (int32_t)end : 0;
    windowStart = 0;
    savedPosition = -1;
}

FileStream::~FileStream() {
    if (file) std::fclose(file);
}

// Leaves the file at the window's start: offset 100 and length 50 in a file of 1000 bytes make
// tell return 0 and read stop at byte 150.
void FileStream::setWindow(int offset, int windowLength) {
    if (!file) return;
    long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long fileLength = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    if (offset >= 0 && offset <= fileLength) windowStart = offset;
    // The sum is taken in 64 bits, so a large offset and length cannot wrap around and pass the
    // test.
    if (offset >= 0 && windowLength >= 0 && (int64_t)offset + windowLength <= fileLength) length = windowLength;
    else length = (int32_t)fileLength;
    std::fseek(file, windowStart, SEEK_SET);
    updatePosition();
}

void FileStream::updatePosition() { filePosition = file ? std::ftell(file) : 0; }

void FileStream::close() {
    if (savedPosition >= 0) {
        seek(savedPosition, 0);
        savedPosition = -1;
        return;
    }
    if (file) std::fclose(file);
    file = nullptr;
}

bool FileStream::open() {
    if (file) {
        // There is one saved position, so a second open before the close replaces the first.
        savedPosition = tell();
        return true;
    }
    file = sys::openFile(path.c_str(), "rb");
    filePosition = 0;
    return file != nullptr;
}

unsigned FileStream::read(void* destination, unsigned itemSize, unsigned itemCount) {
    if (!(mode & 1)) throw StreamError{514};
    if (!file) throw StreamError{515};
    if (itemSize == 0 || itemCount == 0) return 0;
    // Never read past the window's end: the next member of an archive follows it.
    int64_t left = (int64_t)windowStart + length - filePosition;
    if (left <= 0) return 0;
    uint64_t wanted = (uint64_t)itemSize * itemCount;
    if (wanted > (uint64_t)left) wanted = (uint64_t)left;
    size_t got = std::fread(destination, 1, (size_t)wanted, file);
    filePosition += (int64_t)got;
    // Only whole items are counted, though the position moves by bytes: with 10 bytes left, 3
    // items of 4 read 10 bytes and return 2.
    return (unsigned)(got / itemSize);
}

unsigned FileStream::write(const void* source, unsigned itemSize, unsigned itemCount) {
    if (!(mode & 2)) throw StreamError{514};
    if (!file) throw StreamError{515};
    if (itemSize == 0 || itemCount == 0) return 0;
    size_t put = std::fwrite(source, 1, (size_t)itemSize * itemCount, file);
    filePosition += (int64_t)put;
    return (unsigned)(put / itemSize);
}

void FileStream::seek(int offset, int whence) {
    if (!file) return;
    switch (whence) {
    case 0: std::fseek(file, (long)windowStart + offset, SEEK_SET); break;
    case 1: std::fseek(file, offset, SEEK_CUR); break;
    case 2: std::fseek(file, offset, SEEK_END); break;
    default: return;
    }
    updatePosition();
}

int FileStream::tell() {
    if (!file) return 0;
    return (int)(filePosition - windowStart);
}

bool FileStream::eof() {
    if (!file) return true;
    // True once the position reaches the window's end, without a failed read first.
    return (uint32_t)filePosition >= (uint32_t)(windowStart + length);
}

void FileStream::scanLine(std::string& text, int lineMode) {
    if (!file) throw StreamError{515};
    const int stop = lineMode == 3 ? 0 : lineMode == 1 ? '\n' : '\r';
    int64_t left = (int64_t)windowStart + length - filePosition;
    char chunk[256];
    size_t used = 0;
    // getc_unlocked needs the file locked; one lock for the whole line replaces one per byte.
    // Every exit from the loop must reach funlockfile.
    flockfile(file);
    while (left > 0) {
        int c = getc_unlocked(file);
        if (c == EOF) break;  // past the file's physical end
        filePosition++;
        left--;
        if (c == stop && lineMode == 3) break;
        chunk[used++] = (char)c;
        // The full chunk is emptied before the stop test, so a line ending on its 256th byte is
        // not appended twice.
        if (used == sizeof chunk) text.append(chunk, used), used = 0;
        if (c == stop) break;
    }
    funlockfile(file);
    text.append(chunk, used);
}
