// The command tail and the DOS calls of the real-mode test helpers.
#include "tests/machine/dos/helper.h"

// One buffer is shared by all calls: each call overwrites the text that the last one returned.
static char Tail[128];

const char* CommandTail()
{
    // A .COM's PSP is its own segment: 80h holds the tail's length, 81h the text.
    uint16_t psp = ProgramSegment();
    uint8_t length = FarRead(psp, 0x80);
    uint8_t start = 0;
    // Leading spaces are skipped; for a tail " 1A2" of length 4, start becomes 1 and Tail holds
    // "1A2".
    while (start < length && FarRead(psp, static_cast<uint16_t>(0x81 + start)) == ' ')
        ++start;
    uint8_t i = 0;
    // At most 127 characters are copied, leaving room for the terminating zero.
    for (; start + i < length && i < sizeof Tail - 1; ++i)
        Tail[i] = static_cast<char>(FarRead(psp, static_cast<uint16_t>(0x81 + start + i)));
    Tail[i] = 0;
    return Tail;
}

static int8_t DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int8_t>(c - 'a' + 10);
    // The terminating zero and any character that is not a digit give -1, which ends ReadNumber.
    return -1;
}

uint16_t ReadNumber(const char*& text, uint8_t base)
{
    uint16_t value = 0;
    // Stops at the first character that is not a digit of `base`, leaving `text` there; "1A2" in
    // base 16 gives 418, while in base 10 it stops at 'A' with 1. Values wrap modulo 65536.
    for (int8_t digit; (digit = DigitValue(*text)) >= 0 && digit < base; ++text)
        value = static_cast<uint16_t>(value * base + digit);
    return value;
}

bool DosResize(uint16_t segment, uint16_t paragraphs)
{
    // AH=4Ah resizes the block at ES to BX paragraphs; ES is saved and restored around the call.
    uint16_t ax = 0x4A00, bx = paragraphs;
    bool failed;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax), "+b"(bx), "=@ccc"(failed)
                 : "r"(segment)
                 : "memory");
    return !failed;
}

uint16_t ProgramSegment()
{
    uint16_t segment;
    // In a .COM program CS is the segment the program was loaded into, which is also its PSP.
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t DosLargestBlock()
{
    uint16_t ax = 0x4800, bx = 0xFFFF;
    // No block is that large: DOS refuses and gives the largest in BX.
    asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "cc", "memory");
    return bx;
}

bool DosAllocate(uint16_t paragraphs, uint16_t& segment)
{
    uint16_t ax = 0x4800, bx = paragraphs;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(failed) : : "memory");
    // On success AX is the new block's segment; on failure it holds DOS's error code instead.
    segment = ax;
    return !failed;
}

void DosFree(uint16_t segment)
{
    uint16_t ax = 0x4900;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax)
                 : "r"(segment)
                 : "cc", "memory");
}

uint16_t DosCurrentProcess()
{
    uint16_t ax = 0x6200, bx;
    // AH=62h returns the current process's PSP segment in BX, which is the running child's while
    // another program runs.
    asm volatile("int $0x21" : "+a"(ax), "=b"(bx) : : "cc");
    return bx;
}

bool DosWriteFile(const char* name, const void* data, uint16_t size)
{
    uint16_t ax = 0x3C00, cx = 0, handle;
    bool failed;
    // AH=3Ch creates or truncates the file named at DS:DX, with attributes 0 from CX, and returns
    // a handle in AX.
    asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "=@ccc"(failed) : "d"(name) : "memory");
    if (failed)
        return false;
    handle = ax;
    ax = 0x4000;
    cx = size;
    asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "=@ccc"(failed) : "b"(handle), "d"(data) : "memory");
    // The write succeeds only if DOS reports no error and writes every byte; the handle is closed
    // either way.
    bool written = !failed && ax == size;
    ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
    return written && !failed;
}
