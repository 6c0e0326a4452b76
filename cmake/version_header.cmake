# Script mode (cmake -P): writes hdrsift_version.h from its template. The file
# is rewritten only when its text changes, so that an unchanged commit
# recompiles nothing.
#
# In: HDRSIFT_TEMPLATE, HDRSIFT_OUTPUT, HDRSIFT_VERSION, HDRSIFT_BUILD_TYPE,
#     HDRSIFT_COMPILER, HDRSIFT_SOURCE_DIR, HDRSIFT_GIT (may be empty).

set(commit unknown)
if(HDRSIFT_GIT)
  # Only a checkout of this source tree counts: a tarball unpacked inside
  # some other repository must not take that repository's commit.
  execute_process(COMMAND ${HDRSIFT_GIT} -C ${HDRSIFT_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${HDRSIFT_SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND ${HDRSIFT_GIT} -C ${HDRSIFT_SOURCE_DIR} describe --always --dirty
        OUTPUT_VARIABLE described RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status EQUAL 0 AND described)
        set(commit "${described}")
      endif()
    endif()
  endif()
endif()

if(NOT HDRSIFT_BUILD_TYPE)
  set(HDRSIFT_BUILD_TYPE "no build type")
endif()
set(HDRSIFT_BUILD "${HDRSIFT_BUILD_TYPE}, ${HDRSIFT_COMPILER}, commit ${commit}")
configure_file(${HDRSIFT_TEMPLATE} ${HDRSIFT_OUTPUT} @ONLY)
