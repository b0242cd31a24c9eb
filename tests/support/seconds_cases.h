// Seconds as a command line gives them, and what the intro's rule makes of each: the
// intro's --key and --shot and hscplay's --seconds read times by this one rule, and
// their tests share this table.
#pragma once
#include <stdint.h>

struct SecondsCase {
    const char* text;
    int64_t nanoseconds; // what it means; -1 when the rule refuses it
};

const SecondsCase SecondsCases[] = {
    {"0", 0},
    {"5", 5000000000},
    {"4.25", 4250000000},
    {"0.05", 50000000}, // shorter than a tick of the BIOS timer
    {"12.000000001", 12000000001},
    {"0.0000000005", 1}, // half a nanosecond rounds up
    {"3600", 3600000000000},
    {"3600.000000001", -1},
    {"3600.5", -1},
    {"86400", -1},
    {"0x10", -1},
    {"1e3", -1},
    {"1e-9", -1},
    {" 5", -1},
    {"5 ", -1},
    {"5.", -1},
    {".5", -1},
    {"+1", -1},
    {"-1", -1},
    {"", -1},
    {"1,5", -1},
    {"inf", -1},
};
