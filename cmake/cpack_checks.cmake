# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(HDRSIFT_SHLIBDEPS dpkg-shlibdeps)
  find_program(HDRSIFT_FILE file)
  if(NOT HDRSIFT_SHLIBDEPS OR NOT HDRSIFT_FILE)
    message(FATAL_ERROR "The Debian package's dependencies are found with dpkg-shlibdeps and file, "
      "and one of them is missing. Install them with: sudo apt-get install dpkg-dev file")
  endif()
endif()
