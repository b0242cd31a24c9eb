# The tools that make the page's scripts and style sheet small, from npm, pinned by
# web/minify/package-lock.json: installed with `npm ci` into NPM_DIR when missing or
# older than the lock file. Sets MINIFY_COMMAND to a command taking SOURCE OUTPUT.
function(fetch_minifier NPM_DIR)
  set(package_dir ${INTRO_SOURCE_DIR}/web/minify)
  set(stamp ${NPM_DIR}/node_modules/.package-lock.json)
  configure_file(${package_dir}/package.json ${NPM_DIR}/package.json COPYONLY)
  configure_file(${package_dir}/package-lock.json ${NPM_DIR}/package-lock.json COPYONLY)
  if(NOT EXISTS ${stamp} OR ${package_dir}/package-lock.json IS_NEWER_THAN ${stamp})
    find_program(NPM npm)
    if(NOT NPM)
      message(FATAL_ERROR "npm is needed to fetch terser and csso, which make the page small: run tools/setup.")
    endif()
    execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts
      WORKING_DIRECTORY ${NPM_DIR} RESULT_VARIABLE npm_result)
    if(NOT npm_result EQUAL 0)
      message(FATAL_ERROR "npm could not install terser and csso, which make the page small.")
    endif()
  endif()
  find_program(NODE node REQUIRED)
  set(MINIFY_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NPM_DIR}/node_modules
      ${NODE} ${package_dir}/minify.js PARENT_SCOPE)
endfunction()
