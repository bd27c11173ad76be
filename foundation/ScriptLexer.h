#pragma once
// The byte scanner of the script reader. A byte pushed back is read again
// next (the stream moves back by one byte).
#include "foundation/Stream.h"
#include "foundation/String.h"

// Type words of declarations: "int" 1, "uint" 2, "float" 3, "bool" 4,
// "string" 5 (the VariableValue kinds), anything else 0.
int scriptTypeFromName(const String& word);
String scriptTypeName(int type);  // "" for other numbers

bool isScriptIdentifierByte(char c);  // 0-9 A-Z a-z _
bool isScriptBlank(char c);           // 32, 8, 10, 13 (a tab is not)

class ScriptLexer {
public:
    Stream* stream;  // not owned
    char current = 0;
    int line = 0;  // line feeds read so far

    explicit ScriptLexer(Stream* stream) : stream(stream) {}

    // Standard output: the text and a line feed; "Error at line %d: %s\n";
    // "Warning at line %d: %s\n".
    void log(const String& format, ...);
    void error(const String& format, ...);
    void warning(const String& format, ...);

    bool readChar(char* out);  // false at the end of the stream
    void pushBack();           // the last byte read is read again next
    bool atEnd();

    // Reads up to one of ; { } = and returns it; 0 at the end.
    char skipToDelimiter();
    // Skips blanks; returns '(' ';' '=' without taking them, 3 at the end,
    // else takes the byte and returns 0.
    char peekDelimiter();
    // Appends a word to out (not cleared). True when a word ended before the
    // end of the stream.
    bool readIdentifier(String& out);
    // As readIdentifier into a zero-filled buffer; a word of size - 1 bytes
    // ends there.
    bool readWord(char* buffer, int size);
    // One value: kind 5 quoted (backslash escapes), kind 1 bare, kind 0
    // nothing (the byte met is pushed back). False when ')' comes first.
    bool readValue(String& out, int& kind);
};
