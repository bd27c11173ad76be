#pragma once
// Arcade (1) or realistic (0) driving; read by the trains, toggled by the menu.
#include <cstdint>

extern uint8_t arcadeMode;
