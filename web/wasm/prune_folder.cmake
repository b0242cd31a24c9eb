# Removes from FOLDER every file that is not in KEEP (a list of paths).
cmake_minimum_required(VERSION 3.20)
file(GLOB entries LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
foreach(entry ${entries})
  if(NOT entry IN_LIST KEEP)
    message(STATUS "Removing ${entry}: the page no longer has it")
    file(REMOVE_RECURSE ${entry})
  endif()
endforeach()
