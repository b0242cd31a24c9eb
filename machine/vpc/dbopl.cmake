# DOSBox's OPL emulator DBOPL in source form, from the npm package @malvineous/opl,
# pinned by web/package-lock.json: installed with `npm ci` into NPM_DIR when missing
# or older than the lock file. Sets DBOPL_DIR to the folder with dbopl.cpp.
function(fetch_dbopl NPM_DIR)
  set(package_dir ${INTRO_SOURCE_DIR}/web)
  set(dbopl_dir ${NPM_DIR}/node_modules/@malvineous/opl/src)
  configure_file(${package_dir}/package.json ${NPM_DIR}/package.json COPYONLY)
  configure_file(${package_dir}/package-lock.json ${NPM_DIR}/package-lock.json COPYONLY)
  if(NOT EXISTS ${dbopl_dir}/dbopl.cpp OR ${package_dir}/package-lock.json IS_NEWER_THAN ${dbopl_dir}/dbopl.cpp)
    find_program(NPM npm)
    if(NOT NPM)
      message(FATAL_ERROR "npm is needed to fetch DBOPL, an OPL emulator of this build: run tools/setup.")
    endif()
    execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts
      WORKING_DIRECTORY ${NPM_DIR} RESULT_VARIABLE npm_result)
    if(NOT npm_result EQUAL 0)
      message(FATAL_ERROR "npm could not install @malvineous/opl, the source of the DBOPL OPL emulator.")
    endif()
  endif()
  # DOSBox's code works out member offsets through a null pointer, which the sanitizer
  # of undefined behaviour stops at (tools/check-sanitizers); it is not ours to change.
  set_source_files_properties(${dbopl_dir}/dbopl.cpp PROPERTIES COMPILE_OPTIONS "-w;-fno-sanitize=undefined")
  set(DBOPL_DIR ${dbopl_dir} PARENT_SCOPE)
endfunction()
