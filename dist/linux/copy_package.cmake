# Run by CPack once it made the package: copies it into build/release/.
file(COPY ${CPACK_PACKAGE_FILES} DESTINATION ${CPACK_PEACH_MINT_RELEASE_DIR})
foreach(package ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${package} NAME)
  message(STATUS "The package: ${CPACK_PEACH_MINT_RELEASE_DIR}/${name}")
endforeach()
