/*
 * Defines the program-wide driving mode flag, which starts as realistic.
 */
#include "train/DrivingMode.h"

uint8_t arcadeMode = 0;
