#pragma once
#include "foundation/String.h"

// The product's name: names the user's folders, the window class and title.
extern const String productName;
