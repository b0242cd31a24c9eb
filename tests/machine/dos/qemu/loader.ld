/* The test loader: the boot sector at 7C00h, the rest of the loader right after it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x7C00;
    .boot : {
        *(.boot)
        . = 0x1FE;
        SHORT(0xAA55)
    }
    .text : {
        *(.text .rodata .data)
    }
    LoaderEnd = .;
    LoaderSectors = (LoaderEnd - 0x7C00 + 511) / 512;
    /DISCARD/ : {
        *(.note*)
        *(.comment)
    }
}

/* Sector 30 on holds the run sector, the file table and the files (floppy.h). */
ASSERT(LoaderSectors <= 30, "The test loader does not fit before the run sector.")
