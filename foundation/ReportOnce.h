#pragma once
// Messages about broken or missing files: each distinct line is printed to
// the standard output once per program run, however often the file is asked
// for.
#include "foundation/String.h"

// Prints the formatted line (a line feed is added) unless the same line was
// printed before; true when it was printed now.
bool reportOnce(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
