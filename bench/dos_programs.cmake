# EFFECT.COM, the DOS speed benchmark: INTRO.COM's own objects, with its entry and
# its retrace wait swapped at link time for a frame counter. Included by
# machine/dos/CMakeLists.txt, which defines link_dos_com and the DOS flags.
add_library(dos_effect_bench OBJECT ${CMAKE_SOURCE_DIR}/bench/effect_com.cpp)
target_include_directories(dos_effect_bench PRIVATE ${CMAKE_SOURCE_DIR} ${GENERATED_DIR})
target_compile_definitions(dos_effect_bench PRIVATE INTRO_DOS)
target_compile_options(dos_effect_bench PRIVATE ${DOS_COMPILE_OPTIONS})
link_dos_com(EFFECT ${CMAKE_BINARY_DIR}/bench/EFFECT.COM
  $<TARGET_OBJECTS:dosmachine> $<TARGET_OBJECTS:introdos> $<TARGET_OBJECTS:dos_effect_bench>
  LINK_OPTIONS --wrap=_Z9IntroMainv --wrap=_Z19WaitVerticalRetracev)
add_custom_target(effect_com ALL DEPENDS ${CMAKE_BINARY_DIR}/bench/EFFECT.COM)
add_dependencies(effect_com dosmachine introdos dos_effect_bench)
