// make_floppy IMAGE LOADER FILE... - the test loader's boot floppy, set to run INTRO.COM.
#include "tests/machine/dos/qemu/floppy.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: make_floppy IMAGE LOADER FILE...\n");
        return 2;
    }
    std::string error;
    if (!MakeFloppy(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc), error)) {
        fprintf(stderr, "make_floppy: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
