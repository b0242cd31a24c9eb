# The tools that make the page's scripts and style sheet small, from npm, pinned by
# web/minify/package-lock.json: installed with `npm ci` into NPM_DIR when missing or
# older than the lock file. Sets MINIFY_COMMAND to a command taking SOURCE OUTPUT.
include(${INTRO_SOURCE_DIR}/tools/npm_ci.cmake)
function(fetch_minifier NPM_DIR)
  set(package_dir ${INTRO_SOURCE_DIR}/web/minify)
  npm_ci(${package_dir} ${NPM_DIR} ${NPM_DIR}/node_modules/.package-lock.json
         "terser and csso, which make the page small")
  find_program(NODE node REQUIRED)
  set(MINIFY_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NPM_DIR}/node_modules
      ${NODE} ${package_dir}/minify.js PARENT_SCOPE)
endfunction()
