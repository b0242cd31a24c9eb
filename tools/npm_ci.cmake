# npm_ci - installs the npm packages pinned by PACKAGE_DIR's package-lock.json into
# NPM_DIR with `npm ci`, at configure time, when the file INSTALLED (one the packages
# bring) is missing or older than the lock file. WHAT names the packages in the
# errors a user can meet.
function(npm_ci PACKAGE_DIR NPM_DIR INSTALLED WHAT)
  configure_file(${PACKAGE_DIR}/package.json ${NPM_DIR}/package.json COPYONLY)
  configure_file(${PACKAGE_DIR}/package-lock.json ${NPM_DIR}/package-lock.json COPYONLY)
  if(EXISTS ${INSTALLED} AND NOT ${PACKAGE_DIR}/package-lock.json IS_NEWER_THAN ${INSTALLED})
    return()
  endif()
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "npm is needed to fetch ${WHAT}: run tools/setup.")
  endif()
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts
    WORKING_DIRECTORY ${NPM_DIR} RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0)
    message(FATAL_ERROR "npm could not install ${WHAT}.")
  endif()
endfunction()
