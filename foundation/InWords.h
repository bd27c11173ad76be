#pragma once
// A list as the messages word it: "A", "A and B", "A, B and C" (or "or").
#include <vector>

#include "foundation/String.h"

String inWords(const std::vector<String>& items, const char* last = " and ");
