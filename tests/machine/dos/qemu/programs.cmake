# The QEMU tests: the test loader (a boot sector and the little it needs to run our
# .COM programs), the boot floppy with the DOS programs on it, and the tests that
# boot it. Included by machine/dos/CMakeLists.txt, beside the DOSBox tests.

add_library(qemu_loader OBJECT ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/loader.S)
target_compile_options(qemu_loader PRIVATE -m16)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu)
set(loader_elf ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu/LOADER.elf)
set(loader_bin ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu/LOADER.BIN)
add_custom_command(OUTPUT ${loader_bin}
  COMMAND ${DOS_LD} -m elf_i386 -nostdlib -z noexecstack --no-warn-rwx-segments
          -T ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/loader.ld -o ${loader_elf} $<TARGET_OBJECTS:qemu_loader>
  COMMAND ${DOS_OBJCOPY} -O binary ${loader_elf} ${loader_bin}
  DEPENDS $<TARGET_OBJECTS:qemu_loader> ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/loader.ld
  COMMAND_EXPAND_LISTS VERBATIM
  COMMENT "Linking the test loader")

add_executable(make_floppy ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/make_floppy.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/floppy.cpp)
target_include_directories(make_floppy PRIVATE ${CMAKE_SOURCE_DIR})
set(floppy_files ${CMAKE_BINARY_DIR}/INTRO.COM ${CMAKE_BINARY_DIR}/tests/machine/dos/PROBE.COM
  ${CMAKE_BINARY_DIR}/tests/machine/dos/BREAKIN.COM ${CMAKE_BINARY_DIR}/tests/machine/dos/SAVESCR.COM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu/floppy.img
  COMMAND make_floppy ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu/floppy.img ${loader_bin} ${floppy_files}
  DEPENDS make_floppy ${loader_bin} ${floppy_files}
  VERBATIM
  COMMENT "Making the QEMU boot floppy")
add_custom_target(qemu_floppy ALL DEPENDS ${CMAKE_BINARY_DIR}/tests/machine/dos/qemu/floppy.img)
add_dependencies(qemu_floppy qemu_loader intro_com dos_test_programs)

# The QEMU tests, in their own binary: each boots a PC and runs in real time.
add_executable(qemu_tests ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/qemu_harness.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/floppy.cpp
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/qemu/qemu_tests.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/dosbox_harness.cpp)
target_include_directories(qemu_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(qemu_tests PRIVATE -O2)
target_link_libraries(qemu_tests PRIVATE test_support PNG::PNG GTest::gtest GTest::gtest_main)
target_compile_definitions(qemu_tests PRIVATE
  INTRO_BINARY="$<TARGET_FILE:intro>" BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(qemu_tests intro qemu_floppy)
# One at a time: QEMU's emulated clock follows the host's, and a busy machine slows its CPU.
gtest_discover_tests(qemu_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS qemu RUN_SERIAL TRUE TIMEOUT 300)
