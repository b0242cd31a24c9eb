# The DOS release's tests join the DOSBox tests (tests/machine/dos), whose harness runs
# the INTRO.COM taken out of the zip. Included by dist/dos/CMakeLists.txt.
if(NOT TARGET dos_tests)
  return()
endif()
set(test ${CMAKE_SOURCE_DIR}/tests/dist/dos/dos_release_test.cpp)
target_sources(dos_tests PRIVATE ${test})
set_source_files_properties(${test} TARGET_DIRECTORY dos_tests PROPERTIES COMPILE_DEFINITIONS
  "DOS_RELEASE_ZIP=\"${zip}\";NFO_SOURCE=\"${CMAKE_CURRENT_BINARY_DIR}/peachmnt.nfo\"")
add_dependencies(dos_tests dos-release)
