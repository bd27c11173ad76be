/*
 * Defines the product name as a constant string.
 */
#include "game/ProductName.h"

const String productName("Orvane");
