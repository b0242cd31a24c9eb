// InterruptEntry for real mode: hands out one of a few assembly stubs
// (entry_stubs.S), one per interrupt number, each calling its C++ handler.
#include "machine/machine.h"

const uint8_t EntryCount = 4;

extern "C" {
extern const uint16_t EntryStub[EntryCount];
extern InterruptHandler EntryHandler[EntryCount];
}

// The interrupt number each stub serves; EntryInUse marks the stubs handed out.
static uint8_t EntryNumber[EntryCount];
static bool EntryInUse[EntryCount];

// ClaimEntry - the stub already serving `number`, else the first free one.
static uint8_t ClaimEntry(uint8_t number)
{
    for (uint8_t i = 0; i < EntryCount; ++i) {
        if (EntryInUse[i] && EntryNumber[i] == number) {
            return i;
        }
    }
    for (uint8_t i = 0; i < EntryCount; ++i) {
        if (!EntryInUse[i]) {
            EntryInUse[i] = true;
            EntryNumber[i] = number;
            return i;
        }
    }
    // More interrupt numbers than stubs is a fault of this program, not of its user.
    static const char message[] = "Out of interrupt entries.\r\n$";
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x0900)), "d"(message) : "memory");
    DosExit(255);
}

FarPtr InterruptEntry(uint8_t number, InterruptHandler handler)
{
    uint8_t entry = ClaimEntry(number);
    // A tick may already run through this stub when its handler is replaced:
    // one aligned 32-bit store, so it sees the old handler or the new one.
    EntryHandler[entry] = handler;
    uint16_t codeSegment;
    asm("movw %%cs, %0" : "=r"(codeSegment));
    FarPtr address;
    address.segment = codeSegment;
    address.offset = EntryStub[entry];
    return address;
}
