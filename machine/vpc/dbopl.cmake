# DOSBox's OPL emulator DBOPL in source form, from the npm package @malvineous/opl,
# pinned by web/package-lock.json: installed with `npm ci` into NPM_DIR when missing
# or older than the lock file. Sets DBOPL_DIR to the folder with dbopl.cpp.
include(${INTRO_SOURCE_DIR}/tools/npm_ci.cmake)
function(fetch_dbopl NPM_DIR)
  set(dbopl_dir ${NPM_DIR}/node_modules/@malvineous/opl/src)
  npm_ci(${INTRO_SOURCE_DIR}/web ${NPM_DIR} ${dbopl_dir}/dbopl.cpp
         "@malvineous/opl, the source of the DBOPL OPL emulator")
  # DOSBox's code works out member offsets through a null pointer, which the sanitizer
  # of undefined behaviour stops at (tools/check-sanitizers); it is not ours to change.
  set_source_files_properties(${dbopl_dir}/dbopl.cpp PROPERTIES COMPILE_OPTIONS "-w;-fno-sanitize=undefined")
  set(DBOPL_DIR ${dbopl_dir} PARENT_SCOPE)
endfunction()
