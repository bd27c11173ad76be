#pragma once
// One HTTP reply: the status, the headers by lower-cased name, and a body of
// exactly contentLength bytes (not followed by a zero byte).
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/String.h"

struct HTTPResponse {
    int status = 0;  // 0 when no (whole) reply could be read
    std::map<String, String> headers;
    int contentLength = 0;
    std::vector<uint8_t> body;
};
