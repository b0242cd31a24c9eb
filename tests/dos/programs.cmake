# The DOS tests: real-mode helper programs built beside INTRO.COM, and the DOSBox
# tests that run them. Included by machine/dos/CMakeLists.txt, which defines
# link_dos_com and builds INTRO.COM only where g++ has -m16.

# SAVESCR.COM saves the text screen and cursor after a run.
add_library(dos_savescreen OBJECT ${CMAKE_SOURCE_DIR}/tests/dos/savescreen.S)
target_compile_options(dos_savescreen PRIVATE -m16)
link_dos_com(SAVESCR ${CMAKE_BINARY_DIR}/tests/dos/SAVESCR.COM $<TARGET_OBJECTS:dos_savescreen>)

# PROBE.COM checks the machine boundary's real-mode side from inside DOS.
add_library(dos_probe OBJECT
  ${CMAKE_SOURCE_DIR}/tests/dos/probe.cpp ${CMAKE_SOURCE_DIR}/tests/dos/probe_registers.S
  ${CMAKE_SOURCE_DIR}/effects/wave.cpp)

# BREAKIN.COM runs INTRO.COM and delivers a Ctrl-Break into it.
add_library(dos_breakin OBJECT
  ${CMAKE_SOURCE_DIR}/tests/dos/breakin.cpp ${CMAKE_SOURCE_DIR}/tests/dos/breakin_exec.S)

foreach(target dos_probe dos_breakin)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE INTRO_DOS)
  target_compile_options(${target} PRIVATE ${DOS_COMPILE_OPTIONS})
endforeach()
link_dos_com(PROBE ${CMAKE_BINARY_DIR}/tests/dos/PROBE.COM
  $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:dos_probe>)
link_dos_com(BREAKIN ${CMAKE_BINARY_DIR}/tests/dos/BREAKIN.COM
  $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:dos_breakin>)

add_custom_target(dos_test_programs ALL DEPENDS ${CMAKE_BINARY_DIR}/tests/dos/SAVESCR.COM
  ${CMAKE_BINARY_DIR}/tests/dos/PROBE.COM ${CMAKE_BINARY_DIR}/tests/dos/BREAKIN.COM)
add_dependencies(dos_test_programs dos_savescreen dos_probe dos_breakin dosmachine)

# The DOSBox tests, in their own binary: each run takes several seconds of real time.
add_executable(dos_tests
  ${CMAKE_SOURCE_DIR}/tests/dos/dosbox_harness.cpp ${CMAKE_SOURCE_DIR}/tests/dos/dos_tests.cpp)
target_include_directories(dos_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(dos_tests PRIVATE -O2)
target_link_libraries(dos_tests PRIVATE test_support PNG::PNG GTest::gtest GTest::gtest_main)
target_compile_definitions(dos_tests PRIVATE
  INTRO_BINARY="$<TARGET_FILE:intro>" BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(dos_tests intro intro_com dos_test_programs)
include(GoogleTest)
# One at a time: DOSBox runs in real time, and a busy machine slows its emulated clock.
gtest_discover_tests(dos_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS dos RUN_SERIAL TRUE TIMEOUT 240)
