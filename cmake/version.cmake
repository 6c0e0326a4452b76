# The version lives in project() alone. This gives the program the generated
# header hdrsift_version.h, with HDRSIFT_VERSION (the project version) and
# HDRSIFT_BUILD (build type, compiler, and the git commit of the source).
#
# The header is written at configure time, so that it exists before the first
# build, and refreshed at every build, because the commit changes without a
# new configure; it is only rewritten when its text changes.

find_package(Git QUIET)
set(HDRSIFT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(HDRSIFT_VERSION_HEADER ${HDRSIFT_GENERATED_DIR}/hdrsift_version.h)
set(HDRSIFT_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/version_header.cmake)
set(HDRSIFT_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/hdrsift_version.h.in)

# Run once the whole top-level CMakeLists.txt has been read: the build type
# gets its default there, and the libraries are defined there.
function(hdrsift_version_header)
  set(args
    -DHDRSIFT_TEMPLATE=${HDRSIFT_VERSION_TEMPLATE}
    -DHDRSIFT_OUTPUT=${HDRSIFT_VERSION_HEADER}
    -DHDRSIFT_VERSION=${PROJECT_VERSION}
    "-DHDRSIFT_COMPILER=${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
    -DHDRSIFT_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DHDRSIFT_GIT=${GIT_EXECUTABLE})
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${args} -DHDRSIFT_BUILD_TYPE=${CMAKE_BUILD_TYPE} -P ${HDRSIFT_VERSION_SCRIPT}
    COMMAND_ERROR_IS_FATAL ANY)
  add_custom_target(hdrsift_version
    COMMAND ${CMAKE_COMMAND} ${args} -DHDRSIFT_BUILD_TYPE=$<CONFIG> -P ${HDRSIFT_VERSION_SCRIPT}
    BYPRODUCTS ${HDRSIFT_VERSION_HEADER}
    VERBATIM)
  # The console and the driver show the version; the tests look for it.
  foreach(target hdrsift_console hdrsift_driver)
    add_dependencies(${target} hdrsift_version)
    target_include_directories(${target} PUBLIC ${HDRSIFT_GENERATED_DIR})
  endforeach()
endfunction()
cmake_language(DEFER CALL hdrsift_version_header)
