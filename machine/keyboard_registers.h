// The keyboard as programs see it: the controller's data port, which holds the last
// make or break code the keyboard sent. Shared by the intro's effect loop and the
// virtual PC's keyboard.
#pragma once
#include <stdint.h>

const uint16_t KeyboardDataPort = 0x60;
