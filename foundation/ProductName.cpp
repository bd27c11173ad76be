/*
 * Holds the single definition of the string its header declares.
 */
#include "foundation/ProductName.h"

const String productName("Orvane");
