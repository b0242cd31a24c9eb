# Fails the build when FILE is larger than BUDGET bytes, and says by how much.
file(SIZE ${FILE} size)
if(size GREATER BUDGET)
  math(EXPR over "${size} - ${BUDGET}")
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${FILE} is ${size} bytes, ${over} over its budget of ${BUDGET}: the page must stay small.")
endif()
message(STATUS "${FILE}: ${size} bytes of ${BUDGET}")
