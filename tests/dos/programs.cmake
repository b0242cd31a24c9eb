# Real-mode programs of the DOS tests, built beside INTRO.COM (included by
# machine/dos/CMakeLists.txt, which defines link_dos_com).

# SAVESCR.COM saves the text screen and cursor after a run.
add_library(dos_savescreen OBJECT ${CMAKE_SOURCE_DIR}/tests/dos/savescreen.S)
target_compile_options(dos_savescreen PRIVATE -m16)
link_dos_com(SAVESCR ${CMAKE_BINARY_DIR}/tests/dos/SAVESCR.COM $<TARGET_OBJECTS:dos_savescreen>)

# PROBE.COM checks the machine boundary's real-mode side from inside DOS.
add_library(dos_probe OBJECT
  ${CMAKE_SOURCE_DIR}/tests/dos/probe.cpp ${CMAKE_SOURCE_DIR}/tests/dos/probe_registers.S)
target_include_directories(dos_probe PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(dos_probe PRIVATE INTRO_DOS)
target_compile_options(dos_probe PRIVATE ${DOS_COMPILE_OPTIONS})
link_dos_com(PROBE ${CMAKE_BINARY_DIR}/tests/dos/PROBE.COM
  $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:dos_probe>)

add_custom_target(dos_test_programs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/tests/dos/SAVESCR.COM ${CMAKE_BINARY_DIR}/tests/dos/PROBE.COM)
add_dependencies(dos_test_programs dos_savescreen dos_probe dosmachine)
