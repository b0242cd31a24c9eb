# The web release's tests, with the other quick ones in intro_tests. Included by
# dist/web/CMakeLists.txt.
if(NOT TARGET intro_tests)
  return()
endif()
set(test ${CMAKE_SOURCE_DIR}/tests/dist/web/web_release_test.cpp)
target_sources(intro_tests PRIVATE ${test})
# On this file alone: the rest of intro_tests does not need them.
set_source_files_properties(${test} TARGET_DIRECTORY intro_tests PROPERTIES
  COMPILE_DEFINITIONS "WEB_RELEASE_ZIP=\"${zip}\";WEB_DIR=\"${WEB_OUTPUT_DIR}\"")
