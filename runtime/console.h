// The text console: cursor, colour, character output, line end and key input on
// the 80x25 colour text screen, with Ctrl-Break acted on at the next read or write.
// Coordinates are 1-based, as the console's callers count them.
#pragma once
#include <stdint.h>
#include "machine/vga_registers.h"

const uint8_t ScreenColumns = 80;
const uint8_t ScreenRows = 25;

// Keeps 80x25 colour text (sets it from a graphics mode), takes the colour under
// the cursor without the blink bit, and hooks Ctrl-Break until the program's end.
void ConsoleInit();
void GotoXY(uint8_t column, uint8_t row);
uint8_t WhereX();
uint8_t WhereY();
// Sets the foreground colour (0..15) of following output; the background stays.
void TextColor(uint8_t color);
// Writes one character at the cursor in the current colour and moves right.
void WriteChar(uint8_t character);
// Moves the cursor to column 1 of the next row, scrolling at the bottom.
void WriteLineEnd();
// Gives back the Ctrl-Break vector; an end hook, which ConsoleInit adds.
void ConsoleDone();
// Reads one key: ASCII in the low byte, scan code in the high byte.
uint16_t ReadKey();
