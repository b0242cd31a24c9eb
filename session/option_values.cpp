// The values a run is given, read and refused in the same words on the command line
// and in the page's address.
#include "session/option_values.h"
#include <string.h>
#include "session/numbers.h"

// Writes a refusal's parts one after the other, cutting short what has no room.
struct Writer {
    char* at;
    char* end; // the last byte, kept for the terminating zero
};

static Writer StartWriting(Refusal& refusal)
{
    refusal.text[0] = 0;
    return {refusal.text, refusal.text + sizeof refusal.text - 1};
}

static void Write(Writer& writer, const char* text)
{
    while (*text && writer.at < writer.end)
        *writer.at++ = *text++;
    *writer.at = 0;
}

// `name` given `value`, as the front end writes it: "--key 5" or "key=5".
static void WriteOption(Writer& writer, OptionSpelling spelling, const char* name, const char* value)
{
    bool address = spelling == OptionSpelling::Address;
    Write(writer, address ? "" : "--");
    Write(writer, name);
    Write(writer, address ? "=" : " ");
    Write(writer, value);
}

// The refusal's start: "--key '.5': " or "The address gives key=.5: ".
static Writer StartRefusal(OptionSpelling spelling, const char* name, const char* value, Refusal& refusal)
{
    Writer writer = StartWriting(refusal);
    if (spelling == OptionSpelling::Address) {
        Write(writer, "The address gives ");
        WriteOption(writer, spelling, name, value);
    } else {
        Write(writer, "--");
        Write(writer, name);
        Write(writer, " '");
        Write(writer, value);
        Write(writer, "'");
    }
    Write(writer, ": ");
    return writer;
}

void RefuseOption(OptionSpelling spelling, const char* name, const char* value, const char* rule,
                  Refusal& refusal)
{
    Writer writer = StartRefusal(spelling, name, value, refusal);
    Write(writer, rule);
}

// A time's refusal, with an example or two of the option as the front end writes it.
static void RefuseTime(OptionSpelling spelling, const char* name, const char* value, const char* example,
                       const char* otherExample, Refusal& refusal)
{
    Writer writer = StartRefusal(spelling, name, value, refusal);
    Write(writer, SecondsRule);
    Write(writer, ", for example ");
    WriteOption(writer, spelling, name, example);
    if (otherExample) {
        Write(writer, " or ");
        WriteOption(writer, spelling, name, otherExample);
    }
    Write(writer, ".");
}

bool ReadSeedOption(OptionSpelling spelling, const char* value, uint32_t& seed, Refusal& refusal)
{
    uint64_t whole;
    if (!ParseWhole(value, 0xFFFFFFFFu, whole)) {
        RefuseOption(spelling, "seed", value, "the seed must be a whole number from 0 to 4294967295.", refusal);
        return false;
    }
    seed = static_cast<uint32_t>(whole);
    return true;
}

bool ReadKeyOption(OptionSpelling spelling, const char* value, TimedKey& key, Refusal& refusal)
{
    const char* colon = strchr(value, ':');
    const char* name = colon ? colon + 1 : "space";
    if (!ParseSecondsBefore(value, ':', key.time)) {
        RefuseTime(spelling, "key", value, "5", "5:enter", refusal);
        return false;
    }
    if (!ParseKeyName(name, key.stroke)) {
        Writer writer = StartRefusal(spelling, "key", value, refusal);
        Write(writer, "unknown key name '");
        Write(writer, name);
        Write(writer, "': use space, enter, escape, shift, ctrl-break or a letter a-z.");
        return false;
    }
    return true;
}

bool ReadTimeOption(OptionSpelling spelling, const char* name, const char* value, Nanoseconds& time,
                    Refusal& refusal)
{
    if (ParseSeconds(value, time))
        return true;
    RefuseTime(spelling, name, value, "5", nullptr, refusal);
    return false;
}
