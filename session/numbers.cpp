// The command lines' numbers: whole numbers and seconds in plain decimal.
#include "session/numbers.h"

const char* const SecondsRule = "the time must be decimal seconds from 0 to 3600";

bool ParseWhole(const char* text, uint64_t limit, uint64_t& value)
{
    value = 0;
    if (!*text)
        return false;
    // Checking the limit after each digit stops the value before it can overflow; "12a" ends on
    // 'a' and is refused.
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > limit)
            return false;
    }
    return *text == 0;
}

bool ParseSeconds(const char* text, Nanoseconds& time) { return ParseSecondsBefore(text, 0, time); }

bool ParseSecondsBefore(const char* text, char end, Nanoseconds& time)
{
    const char* at = text;
    int64_t whole = 0;
    // Capping at MostSeconds per digit keeps a long run of digits from overflowing.
    for (; *at >= '0' && *at <= '9'; at++) {
        whole = whole * 10 + (*at - '0');
        if (whole > MostSeconds)
            return false;
    }
    // A leading digit is required, so ".5" is refused.
    if (at == text)
        return false;
    Nanoseconds fraction = 0, scale = NsPerSecond;
    bool roundUp = false;
    if (*at == '.') {
        const char* digits = ++at;
        for (; *at >= '0' && *at <= '9'; at++) {
            // Nine digits fill the nanoseconds and the tenth rounds: "0.0000000015" gives 1 ns,
            // then 2 ns; later digits are ignored.
            if (scale > 1)
                fraction += (*at - '0') * (scale /= 10);
            else if (at == digits + 9)
                roundUp = *at >= '5'; // a tenth of a nanosecond decides the rounding
        }
        // "5." with no digits after the point is refused.
        if (at == digits)
            return false;
    }
    if (*at != 0 && *at != end)
        return false;
    time = whole * NsPerSecond + fraction + (roundUp ? 1 : 0);
    // The whole part may reach 3600 alone, so "3600.5" is refused only here.
    return time <= MostSeconds * NsPerSecond;
}
