#pragma once
// Thrown by value by the XML parser and the document loaders.
#include <cstdint>

enum {
    XMLERROR_DOCUMENTNOTFOUND = 0,  // no document could be obtained (line and column 0)
    XMLERROR_PARSE = 1              // a syntax error at line/column
};

struct XMLError {
    int32_t code;
    int32_t line;    // counting from 1
    int32_t column;  // characters consumed on the line before the offending one
};
