/*
 * Checks reading, writing, seeking and line handling of memory streams and file streams, and that
 * both kinds agree where they share behaviour. Failures arrive as StreamError, which codeOf turns
 * into a number: 257 for a range outside a memory buffer, 513 for a bad line mode, 514 for a bad
 * open mode or an operation the stream does not allow, 515 for a closed file and 1 for a failed
 * open. File tests need a live TempDir, because the streams open their files by relative name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "fixtures/TempDir.h"
#include "foundation/DataStream.h"
#include "foundation/FileStream.h"

namespace {

// A memory stream over a copy of bytes, owning it.
DataStream* memory(const std::string& bytes) {
    // The spare byte is not part of the size given to the stream. The true hands the buffer to the
    // stream, and the caller owns the stream.
    uint8_t* buffer = new uint8_t[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    return new DataStream(buffer, (int)bytes.size(), true);
}

// Returns 0 when nothing is thrown, so 0 stands for success in the tests.
int codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StreamError& e) {
        return e.code;
    }
    return 0;
}

// What a writing FileStream left in the file.
std::string written(const TempDir& dir, const char* name, const std::function<void(Stream&)>& action) {
    {
        // The inner scope destroys the stream before the file is read back, so buffered bytes have
        // reached the file.
        FileStream out(name, 2);
        action(out);
    }
    return dir.readFile(name);
}

} // namespace

TEST(ReadLine, Modes) {
    // Mode 1 ends a line at a newline, mode 2 at a carriage return and mode 3 at a zero byte.
    // Modes 1 and 2 keep the terminator unless trim strips it along with the blanks at both ends.
    // Reading at the end gives an empty line and throws nothing.
    struct Case { std::string bytes; int mode; bool trim; std::vector<std::string> lines; };
    const Case cases[] = {
        {std::string("ab\0c", 4), 3, false, {"ab", "c", ""}},
        {"one\r\ntwo", 1, false, {"one\r\n", "two", ""}},
        {"one\r\ntwo", 1, true, {"one", "two", ""}},
        {"a\rb\r", 2, false, {"a\r", "b\r", ""}},
        {" \t x y \r\n\r\n", 1, true, {"x y", "", ""}},
        {"no terminator", 3, false, {"no terminator", ""}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataStream> s(memory(c.bytes));
        for (const std::string& expected : c.lines)
            EXPECT_EQ(std::string(s->readLine(c.mode, c.trim).c_str()), expected) << "mode " << c.mode;
    }
}

// Memory streams find lines in their buffer; any other stream reads byte by
// byte. Both give the same lines (zero bytes included) and positions.
TEST(ReadLine, MemoryMatchesByteByByteReading) {
    // Adds nothing to DataStream; being another type is what sends it down the byte by byte path.
    struct ByteByByte : DataStream {
        using DataStream::DataStream;
    };
    // The length is explicit because of the zero bytes inside: 22 written bytes and the literal's
    // closing zero make 23.
    const std::string bytes("a\0b\nc\rd\r\n \0\n\n\r\0  e  \0f", 23);
    for (int mode = 1; mode <= 3; ++mode) {
        for (bool trim : {false, true}) {
            DataStream fast((uint8_t*)bytes.data(), (int)bytes.size(), false);
            ByteByByte slow((uint8_t*)bytes.data(), (int)bytes.size(), false);
            // Twelve reads go beyond the last line in each mode, so behaviour at the end is
            // compared too.
            for (int line = 0; line < 12; ++line) {
                String a = fast.readLine(mode, trim), b = slow.readLine(mode, trim);
                EXPECT_EQ(std::string(a.data, a.length), std::string(b.data, b.length)) << mode << trim << line;
                EXPECT_EQ(a.data[a.length], 0);
                EXPECT_EQ(fast.tell(), slow.tell()) << mode << trim << line;
            }
        }
    }
}

// File streams read lines straight from the file's buffer: the same lines and
// positions as memory, also across the buffer's size.
TEST(ReadLine, FileMatchesMemory) {
    TempDir dir;
    const std::string bytes = std::string("a\0b\nc\rd\r\n \0\n\n\r\0  e  \0f", 23) + std::string(5000, 'x') + '\n' + "end";
    // Called just to create the file; the returned content is not needed.
    written(dir, "lines.bin", [&](Stream& s) { s.write(bytes.data(), 1, unsigned(bytes.size())); });
    for (int mode = 1; mode <= 3; ++mode) {
        for (bool trim : {false, true}) {
            DataStream fast((uint8_t*)bytes.data(), (int)bytes.size(), false);
            FileStream file("lines.bin", 1);
            for (int line = 0; line < 14; ++line) {
                String a = fast.readLine(mode, trim), b = file.readLine(mode, trim);
                EXPECT_EQ(std::string(a.data, a.length), std::string(b.data, b.length)) << mode << trim << line;
                EXPECT_EQ(fast.tell(), file.tell()) << mode << trim << line;
                EXPECT_EQ(fast.eof(), file.eof()) << mode << trim << line;
            }
        }
    }
}

TEST(ReadLine, LongLineIsComplete) {
    std::string line(200000, 'q');
    std::unique_ptr<DataStream> s(memory(line + '\0' + "next"));
    String got = s->readLine(3, false);
    // The zero byte that ended the line is consumed but not counted, so the next read starts at
    // the text after it.
    EXPECT_EQ(got.length, line.size());
    EXPECT_EQ(std::string(got.c_str()), line);
    EXPECT_EQ(s->readLine(3, false), "next");
}

TEST(ReadLine, BadModeAndUnreadableStream) {
    TempDir dir;
    std::unique_ptr<DataStream> s(memory("abc"));
    EXPECT_EQ(codeOf([&] { s->readLine(4, false); }), 513);
    EXPECT_EQ(codeOf([&] { s->readLine(0, false); }), 513);
    FileStream out("w.bin", 2);
    EXPECT_EQ(codeOf([&] { out.readLine(4, false); }), 514); // the flag is tested first
    EXPECT_EQ(codeOf([&] { out.readLine(1, false); }), 514);
}

TEST(WriteString, IndentAndLineEnds) {
    TempDir dir;
    // The line end numbers give a newline for 1, both characters for 2, a carriage return for 3, a
    // zero byte for 4 and nothing for 7. The indent is a number of spaces. Each case reopens
    // t.txt, and opening for writing empties it.
    struct Case { int lineEnd, indent; std::string expected; };
    const Case cases[] = {
        {2, 3, "   ab\r\n"}, {7, 0, "ab"}, {1, 0, "ab\n"}, {3, 1, " ab\r"}, {4, 0, std::string("ab\0", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(dir, "t.txt", [&](Stream& s) { s.writeString("ab", c.lineEnd, c.indent); }), c.expected)
            << c.lineEnd;
    EXPECT_EQ(written(dir, "p.txt", [](Stream& s) { s.printf("%d-%s", 7, "x"); }), "7-x");
}

TEST(WriteString, NeedsAWritableStream) {
    TempDir dir;
    dir.writeFile("in.txt", "x");
    FileStream in("in.txt", 1);
    EXPECT_EQ(codeOf([&] { in.printf("x"); }), 514);
    EXPECT_EQ(codeOf([&] { in.writeString("x", 0, 0); }), 514);
    EXPECT_EQ(codeOf([&] { in.write("x", 1, 1); }), 514);
    // A growing memory stream accepts write, yet refuses writeString.
    DataStream memoryStream(true);
    EXPECT_EQ(codeOf([&] { memoryStream.writeString("x", 0, 0); }), 514);
}

TEST(DataStream, ReadsWithinTheBufferOnly) {
    std::unique_ptr<DataStream> s(memory("abcd"));
    uint32_t value = 0;
    // Reads one item of four bytes, lowest byte first, so "abcd" becomes 0x64636261. The position
    // is now at the size, which already counts as the end, before any read fails.
    EXPECT_EQ(s->read(&value, 4, 1), 1u);
    EXPECT_EQ(value, 0x64636261u);
    EXPECT_TRUE(s->eof());
    char c;
    EXPECT_EQ(codeOf([&] { s->read(&c, 1, 1); }), 257);
    EXPECT_EQ(s->tell(), 4);

    s->seek(1, 0);
    EXPECT_EQ(codeOf([&] { s->read(&value, 4, 1); }), 257);
    EXPECT_EQ(s->tell(), 1); // position unchanged
    // 2 * 0x80000001 is 0x100000002, which cut to 32 bits is 2. Two bytes would fit at position 1,
    // so the check must use the full product.
    EXPECT_EQ(codeOf([&] { s->read(&value, 2, 0x80000001u); }), 257); // size product overflows 32 bits
}

TEST(DataStream, SeeksOutsideTheBufferAreRefused) {
    std::unique_ptr<DataStream> s(memory("abcd"));
    // In position, 257 means the seek is refused with that code, and -1 means an unknown whence is
    // ignored without an error. In both cases the position stays at 2. Offset 4 from the start is
    // allowed, as it is exactly the end.
    struct Case { int offset, whence, position; };
    const Case cases[] = {{-1, 0, 257}, {5, 0, 257}, {1, 2, 257}, {-5, 2, 257}, {4, 0, 4}, {-1, 2, 3}, {0, 9, -1}};
    for (const Case& c : cases) {
        s->seek(2, 0);
        int code = codeOf([&] { s->seek(c.offset, c.whence); });
        if (c.position == 257) {
            EXPECT_EQ(code, 257) << c.offset << "/" << c.whence;
            EXPECT_EQ(s->tell(), 2);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(s->tell(), c.position == -1 ? 2 : c.position);
        }
    }
    s->seek(-2, 1);
    EXPECT_EQ(s->tell(), 0);
}

TEST(DataStream, WritesGrowInSteps) {
    DataStream s(true);
    uint8_t byte = 7;
    s.write(&byte, 1, 1);
    // One byte brings a capacity of 1024. The next 1500 do not fit and add 2048 in one step,
    // making 3072, while size counts just the 1501 bytes written.
    EXPECT_EQ(s.capacity, 1024);
    EXPECT_EQ(s.size(), 1);
    std::string block(1500, 'z');
    s.write(block.data(), 1, (unsigned)block.size());
    EXPECT_EQ(s.capacity, 1024 + 2048);
    EXPECT_EQ(s.size(), 1501);
    EXPECT_EQ(s.buffer[0], 7);
    EXPECT_EQ(s.buffer[1500], 'z');

    // Overwriting in the middle keeps the size.
    s.seek(0, 0);
    s.writeValue<uint16_t>(0x4241);
    EXPECT_EQ(s.size(), 1501);
    s.seek(0, 0);
    EXPECT_EQ(s.readValue<uint16_t>(), 0x4241);
}

TEST(DataStream, GrowingALentBufferLeavesItToItsOwner) {
    uint8_t lent[4] = {1, 2, 3, 4};
    DataStream s(lent, 4, false);
    // At the end of a full buffer, so the next byte forces a new one.
    s.seek(0, 2);
    uint8_t more = 5;
    s.write(&more, 1, 1);
    EXPECT_NE(s.buffer, lent);
    EXPECT_EQ(s.buffer[0], 1);
    EXPECT_EQ(s.buffer[4], 5);
    delete[] s.buffer; // not owned by the stream, like the lent one
    s.buffer = nullptr;
}

// Every test gets its own folder and file. The member starts at offset 4, after HEAD, and is 6
// bytes long; the whole file has 15.
class FileStreamTest : public ::testing::Test {
protected:
    TempDir dir;
    // A package-like file: "HEAD" then the member "member" then "TAIL!".
    void SetUp() override { dir.writeFile("pack.000", "HEADmemberTAIL!"); }
};

TEST_F(FileStreamTest, WindowedStreamReadsOneMember) {
    FileStream s("pack.000", 1);
    EXPECT_EQ(s.size(), 15);
    // From here on, positions and size are relative to the window: position 0 is file offset 4.
    s.setWindow(4, 6);
    EXPECT_EQ(s.tell(), 0);
    EXPECT_EQ(s.size(), 6);
    EXPECT_FALSE(s.eof());

    char buffer[16] = {};
    // A read past the member's end stops at it: nothing of the next member.
    EXPECT_EQ(s.read(buffer, 1, 10), 6u);
    EXPECT_STREQ(buffer, "member");
    EXPECT_TRUE(s.eof());
    EXPECT_EQ(s.read(buffer, 1, 1), 0u);

    s.seek(2, 0);
    EXPECT_EQ(s.tell(), 2);
    EXPECT_EQ(s.readLine(3, false), "mber");
    std::memset(buffer, 0, sizeof buffer);
    s.seek(0, 0);
    // Two items of four bytes are asked for, but the window holds six bytes, so one whole item is
    // counted.
    EXPECT_EQ(s.read(buffer, 4, 2), 1u); // whole items only are counted
    EXPECT_EQ(std::string(buffer, 4), "memb");

    s.seek(0, 2); // the physical end of the whole file
    // The file ends at 15 and the window starts at 4, which gives 11, well past the window's size
    // of 6.
    EXPECT_EQ(s.tell(), 11);
    EXPECT_TRUE(s.eof());
}

TEST_F(FileStreamTest, WindowBeyondTheFile) {
    FileStream s("pack.000", 1);
    s.setWindow(4, 100); // too long: the whole file's length
    EXPECT_EQ(s.size(), 15);
    EXPECT_EQ(s.readLine(3, false), "memberTAIL!"); // ends at the physical end
    s.setWindow(40, 2); // start beyond the file: the start stays
    EXPECT_EQ(s.windowStart, 4);
}

TEST_F(FileStreamTest, NestedOpenReturnsToTheOuterPosition) {
    FileStream s("pack.000", 1);
    s.setWindow(4, 6);
    s.seek(3, 0);
    // Opening an open stream nests: the matching close restores position 3 and keeps the file
    // open, and just the outer close lets go of it. Each open therefore needs its own close.
    EXPECT_TRUE(s.open());
    s.seek(0, 0);
    EXPECT_EQ(s.readLine(3, false), "member");
    s.close();
    EXPECT_EQ(s.tell(), 3);
    EXPECT_NE(s.file, nullptr);

    s.close();
    EXPECT_EQ(s.file, nullptr);
    char c;
    EXPECT_EQ(codeOf([&] { s.read(&c, 1, 1); }), 515);
    EXPECT_TRUE(s.eof());

    // Reopening keeps the window; the user seeks first.
    EXPECT_TRUE(s.open());
    s.seek(1, 0);
    EXPECT_EQ(s.readLine(3, false), "ember");
}

TEST_F(FileStreamTest, MissingFileAndBadMode) {
    // Every failed open is named, for reading as for writing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(codeOf([] { FileStream("Data/none.bin", 1); }), 1);
    EXPECT_EQ(codeOf([] { FileStream("Data/none.bin", 1); }), 1);
    EXPECT_EQ(codeOf([] { FileStream("missing-folder/x.bin", 2); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not open Data/none.bin\nCould not open Data/none.bin\nCould not open missing-folder/x.bin\n");
    EXPECT_EQ(codeOf([] { FileStream("pack.000", 3); }), 514);
    EXPECT_EQ(codeOf([] { FileStream(".", 1); }), 1); // a folder is not a file
}

TEST_F(FileStreamTest, WrittenFileReadsBackThroughOtherCaseAndSeparators) {
    // Creates the folder Data/Pack, which the writer below reaches with other case and
    // backslashes.
    dir.writeFile("Data/Pack/keep.txt", "");
    {
        FileStream out("data\\pack\\Values.bin", 2);
        EXPECT_EQ(out.size(), 0);
        out.writeValue<uint32_t>(0x01020304u);
        out.writeString("name", 4, 0);
        // Four bytes of number, four of text and the closing zero make 9. Going back 5 lands on
        // offset 4, the n of name.
        EXPECT_EQ(out.tell(), 9);
        out.seek(-5, 1);
        out.writeValue<uint8_t>('N');
        out.seek(0, 2);
        EXPECT_EQ(out.tell(), 9);
    }
    EXPECT_EQ(dir.readFile("Data/Pack/Values.bin"), std::string("\x04\x03\x02\x01Name\0", 9));

    FileStream in("DATA/PACK/values.BIN", 1);
    EXPECT_EQ(in.size(), 9);
    EXPECT_EQ(in.readValue<uint32_t>(), 0x01020304u);
    EXPECT_EQ(in.readLine(3, false), "Name");
    EXPECT_TRUE(in.eof());
}
