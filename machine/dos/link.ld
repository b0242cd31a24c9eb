/* INTRO.COM: one flat image loaded at offset 100h of a single 64 KiB segment
   that holds the code, the data, the BSS and the stacks. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

StackSize = 8192;

SECTIONS
{
    . = 0x100;
    .text : {
        *(.startup)
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
        . = ALIGN(16);
        . += StackSize;
        __stack_top = .;
    }
    /DISCARD/ : {
        *(.eh_frame*)
        *(.comment)
        *(.note*)
    }
}

ASSERT(__stack_top <= 0xFFF0, "INTRO.COM does not fit one 64 KiB segment with its data and stack.")
