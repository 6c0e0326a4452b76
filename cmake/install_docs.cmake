# Installs the manual page and the package's changelog compressed as Debian
# wants them (gzip -9n: no name, no time stamp), the manual's paths under the
# prefix it is installed to. Run by `cmake --install` and by cpack, where
# CMAKE_INSTALL_PREFIX is the package's /usr.
#   HDRSIFT_SOURCE_DIR, HDRSIFT_BINARY_DIR, HDRSIFT_MANDIR, HDRSIFT_DOCDIR

file(READ "${HDRSIFT_SOURCE_DIR}/doc/hdr-sift.1" page)
string(REPLACE "/usr/share/" "${CMAKE_INSTALL_PREFIX}/share/" page "${page}")
set(staged "${HDRSIFT_BINARY_DIR}/install-docs")
file(MAKE_DIRECTORY "${staged}")
file(WRITE "${staged}/hdr-sift.1" "${page}")

foreach(name hdr-sift.1 changelog)
  if(name STREQUAL "changelog")
    set(from "${HDRSIFT_BINARY_DIR}/changelog")
  else()
    set(from "${staged}/${name}")
  endif()
  execute_process(COMMAND gzip -9n -c "${from}" OUTPUT_FILE "${staged}/${name}.gz" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${from} failed")
  endif()
endforeach()

file(INSTALL "${staged}/hdr-sift.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${HDRSIFT_MANDIR}/man1")
file(INSTALL "${staged}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${HDRSIFT_DOCDIR}")
