# The DOS tests: real-mode helper programs built beside INTRO.COM, and the DOSBox
# tests that run them. Included by machine/dos/CMakeLists.txt, which defines
# link_dos_com and builds INTRO.COM only where g++ has -m16.

# SAVESCR.COM saves the text screen and cursor after a run.
add_library(dos_savescreen OBJECT ${CMAKE_SOURCE_DIR}/tests/machine/dos/savescreen.S)
target_compile_options(dos_savescreen PRIVATE -m16)
link_dos_com(SAVESCR ${CMAKE_BINARY_DIR}/tests/machine/dos/SAVESCR.COM $<TARGET_OBJECTS:dos_savescreen>)

# PROBE.COM checks the machine boundary's real-mode side from inside DOS.
add_library(dos_probe OBJECT
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/probe.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/probe_registers.S
  ${CMAKE_SOURCE_DIR}/effects/wave.cpp)

# The helpers that run or surround INTRO.COM share their DOS calls and the child
# run (helper.h). BREAKIN.COM delivers a Ctrl-Break into the intro, FRAMES.COM
# counts its graphics stage's frames, HOLDMEM.COM runs it in little memory,
# SETMODE.COM sets a video mode before it, STATE.COM saves the vectors, the
# keyboard buffer's pointers and the free memory.
add_library(dos_helper OBJECT
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/helper.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/intro_child.cpp
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/exec_intro.S)
set(dos_helper_programs BREAKIN FRAMES HOLDMEM SETMODE STATE)
set(dos_helper_targets)
foreach(program ${dos_helper_programs})
  string(TOLOWER ${program} source)
  add_library(dos_${source} OBJECT ${CMAKE_SOURCE_DIR}/tests/machine/dos/${source}.cpp)
  list(APPEND dos_helper_targets dos_${source})
endforeach()

foreach(target dos_probe dos_helper ${dos_helper_targets})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE INTRO_DOS)
  target_compile_options(${target} PRIVATE ${DOS_COMPILE_OPTIONS})
endforeach()
link_dos_com(PROBE ${CMAKE_BINARY_DIR}/tests/machine/dos/PROBE.COM
  $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:dos_probe>)
set(dos_helper_files)
foreach(program ${dos_helper_programs})
  string(TOLOWER ${program} source)
  link_dos_com(${program} ${CMAKE_BINARY_DIR}/tests/machine/dos/${program}.COM
    $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:dos_helper> $<TARGET_OBJECTS:dos_${source}>)
  list(APPEND dos_helper_files ${CMAKE_BINARY_DIR}/tests/machine/dos/${program}.COM)
endforeach()

add_custom_target(dos_test_programs ALL DEPENDS ${CMAKE_BINARY_DIR}/tests/machine/dos/SAVESCR.COM
  ${CMAKE_BINARY_DIR}/tests/machine/dos/PROBE.COM ${dos_helper_files})
add_dependencies(dos_test_programs dos_savescreen dos_probe dos_helper ${dos_helper_targets} dosmachine)

# The DOSBox tests, in their own binary: each run takes several seconds of real time.
add_executable(dos_tests
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/dosbox_harness.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/dos_test_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/dos_tests.cpp ${CMAKE_SOURCE_DIR}/tests/machine/dos/machines_tests.cpp
  ${CMAKE_SOURCE_DIR}/tests/machine/dos/as_found_tests.cpp)
target_include_directories(dos_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(dos_tests PRIVATE -O2)
target_link_libraries(dos_tests PRIVATE test_support PNG::PNG GTest::gtest GTest::gtest_main)
target_compile_definitions(dos_tests PRIVATE
  INTRO_BINARY="$<TARGET_FILE:intro>" BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(dos_tests intro intro_com dos_test_programs)
include(GoogleTest)
# One at a time: DOSBox runs in real time, and a busy machine slows its emulated clock.
gtest_discover_tests(dos_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS dos RUN_SERIAL TRUE TIMEOUT 240)
