/*
 * Turns the bytes of a stream into script words, values and delimiters, and prints messages, some
 * with the line reached. All reading goes through readChar, which keeps current and line up to
 * date; pushBack undoes one such read. The readers differ in which byte after a token they
 * consume, and callers rely on that to find the next token.
 */
#include "foundation/ScriptLexer.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string formatArgs(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    // This pass only measures and uses up args, so the second works from the copy; the extra byte
    // takes the closing zero.
    int needed = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (needed > 0) {
        text.resize((size_t)needed + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize((size_t)needed);
    }
    va_end(again);
    return text;
}

String fromBytes(const std::string& bytes) {
    String result = String::repeat(' ', (unsigned)bytes.size());
    if (!bytes.empty()) std::memcpy(result.data, bytes.data(), bytes.size());
    return result;
}

}  // namespace

int scriptTypeFromName(const String& word) {
    if (word == "int") return 1;
    if (word == "uint") return 2;
    if (word == "float") return 3;
    if (word == "bool") return 4;
    if (word == "string") return 5;
    return 0;
}

String scriptTypeName(int type) {
    static const char* const names[] = {"int", "uint", "float", "bool", "string"};
    return type >= 1 && type <= 5 ? String(names[type - 1]) : String();
}

bool isScriptIdentifierByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

bool isScriptBlank(char c) { return c == 32 || c == 8 || c == 10 || c == 13; }

void ScriptLexer::log(const String& format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatArgs(format.c_str(), args);
    va_end(args);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void ScriptLexer::error(const String& format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatArgs(format.c_str(), args);
    va_end(args);
    std::printf("Error at line %d: %s\n", line, text.c_str());
}

void ScriptLexer::warning(const String& format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatArgs(format.c_str(), args);
    va_end(args);
    std::printf("Warning at line %d: %s\n", line, text.c_str());
}

bool ScriptLexer::readChar(char* out) {
    if (!out || !stream) return false;
    char c;
    if (stream->eof() || stream->read(&c, 1, 1) != 1) return false;
    current = c;
    *out = c;
    if (c == '\n') ++line;
    return true;
}

void ScriptLexer::pushBack() {
    // Call this at most once after a successful read: current remembers just the last byte, and
    // the line count is corrected from it.
    stream->seek(-1, 1);
    if (current == '\n') --line;  // counted again when read again
}

bool ScriptLexer::atEnd() { return !stream || stream->eof(); }

// The delimiter is consumed; 0 means the stream ended first.
char ScriptLexer::skipToDelimiter() {
    char c;
    while (readChar(&c))
        if (c == ';' || c == '{' || c == '}' || c == '=') return c;
    return 0;
}

char ScriptLexer::peekDelimiter() {
    char c;
    while (readChar(&c)) {
        if (isScriptBlank(c)) continue;
        if (c == '(' || c == ';' || c == '=') {
            pushBack();
            return c;
        }
        // This byte stays consumed, so a caller that reports an error still moves on.
        return 0;
    }
    return 3;
}

// Appends to out, and gives false when the stream ends right after the word, although the word is
// stored. A ';' or '(' after the word is left to be read; another byte is consumed.
bool ScriptLexer::readIdentifier(String& out) {
    char c;
    do {
        if (!readChar(&c)) return false;
    } while (isScriptBlank(c));
    if (!isScriptIdentifierByte(c)) return false;
    std::string word(1, c);
    for (;;) {
        if (!readChar(&c)) {
            out += fromBytes(word);
            return false;
        }
        if (isScriptIdentifierByte(c)) {
            word += c;
            continue;
        }
        if (c == ';' || c == '(') pushBack();
        out += fromBytes(word);
        return true;
    }
}

bool ScriptLexer::readWord(char* buffer, int size) {
    if (size <= 0) return false;
    std::memset(buffer, 0, (size_t)size);
    char c;
    do {
        if (!readChar(&c)) return false;
    } while (isScriptBlank(c));
    if (!isScriptIdentifierByte(c)) return false;
    int n = 0;
    buffer[n++] = c;
    for (;;) {
        // Tested before reading, so a long word is cut without losing a byte: with size 255 a call
        // gives at most 254 bytes and the next one continues.
        if (n >= size - 1) return true;
        if (!readChar(&c)) return false;
        if (isScriptIdentifierByte(c)) {
            buffer[n++] = c;
            continue;
        }
        if (c == ';' || c == '(') pushBack();
        return true;
    }
}

// False means only that a ')' was consumed. The end of the stream gives true with kind 0, as does
// a byte that starts no value, which is put back for the caller to step over.
bool ScriptLexer::readValue(String& out, int& kind) {
    out = String();
    kind = 0;
    std::string value;
    char c;
    do {
        if (!readChar(&c)) return true;
    } while (isScriptBlank(c) || c == ',');

    if (c == '"') {
        kind = 5;
        while (readChar(&c)) {
            if (c == '"') break;
            // The byte after a backslash is taken as it is: \" adds a quote and \n the letter n.
            if (c == '\\' && !readChar(&c)) break;
            value += c;
        }
        out = fromBytes(value);
        return true;
    }
    if (isScriptIdentifierByte(c) || c == '(') {
        kind = 1;
        value += c;
        while (readChar(&c)) {
            // A '(' joins the value, so "g(1)" is read as "g(1" and its ')' makes the next call
            // return false.
            if (isScriptIdentifierByte(c) || c == '(') value += c;
            else if (c == '"') continue;
            else if (isScriptBlank(c) || c == ',') break;
            else {
                pushBack();
                break;
            }
        }
        out = fromBytes(value);
        return true;
    }
    if (c == ')') return false;
    pushBack();
    return true;
}
