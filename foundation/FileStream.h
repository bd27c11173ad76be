#pragma once
#include <string>
#include <cstdio>
#include "foundation/Stream.h"

// A stream over a standard file, optionally limited to a window of it
// (one member of a package archive).
class FileStream : public Stream {
public:
    FILE* file = nullptr;
    int32_t windowStart = 0;
    int32_t length = 0;
    String path;
    String name;  // what messages call the file ("Pack::file"); empty: the path

    FileStream(const String& path, int mode);
    ~FileStream() override;

    void setWindow(int offset, int length);

    void close() override;
    bool open() override;
    unsigned read(void* destination, unsigned itemSize, unsigned itemCount) override;
    unsigned write(const void* source, unsigned itemSize, unsigned itemCount) override;
    void seek(int offset, int whence) override;
    int tell() override;
    int size() override { return length; }
    bool eof() override;
    // Appends the bytes of one line to text as readLine takes them (mode 1 up
    // to and with '\n', 2 with '\r', 3 up to a zero, which is consumed but not
    // kept), reading the file's buffer directly; stops at the window's end.
    void scanLine(std::string& text, int lineMode);

private:
    int64_t filePosition = 0;  // absolute file offset, kept to avoid asking the file
    void updatePosition();
};
