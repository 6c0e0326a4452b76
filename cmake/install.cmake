# Install rules and the Debian package.
#
#   cmake --install BUILD --prefix DIR [--strip]
#     DIR/bin/hdr-sift, DIR/share/man/man1/hdr-sift.1, and in
#     DIR/share/doc/hdr-sift/ the README, the example configuration and
#     the systemd user units (examples/), DIR/share/hdr-sift/demo/ the
#     demo installation that --demo copies, DIR/share/hdr-sift/bbs/ the
#     configurations for the BBS software in wide use, which --check names,
#     and DIR/share/hdr-sift/dos/HDR-SIFT.COM, the DOS end of --serve.
#   cpack -G DEB   (in BUILD)
#     hdr-sift_VERSION_ARCH.deb, installing under /usr.
#
# The seal covers the program's loaded segments, so the installed file must
# carry them unchanged; stripping it is fine (see src/platform/seal_sum.h).

include(GNUInstallDirs)
# Named after the program, not after the CMake project (hdr_sift).
set(HDRSIFT_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/hdr-sift)

# An RPATH rewritten at install time would change .dynstr, a loaded section,
# and break the seal: the program is linked as it will be installed.
set_target_properties(hdr-sift PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

set(HDRSIFT_PACKAGE_MAINTAINER "HDR-SIFT maintainers <maintainers@users.noreply.c-seed-6089f84c.example>"
  CACHE STRING "The Maintainer field of the Debian package")
install(TARGETS hdr-sift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/examples/demo/HDR-SIFT.CFG
  ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${HDRSIFT_INSTALL_DOCDIR})
# The manual page and the changelog, compressed, the manual's paths under the
# prefix of the install.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
install(CODE "set(HDRSIFT_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
set(HDRSIFT_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
set(HDRSIFT_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
set(HDRSIFT_DOCDIR \"${HDRSIFT_INSTALL_DOCDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_docs.cmake)
# The demo is the program's own data (hdr-sift --demo copies it), not
# documentation, which a system may leave out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/hdr-sift)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/hdr-sift)
install(FILES ${PROJECT_SOURCE_DIR}/examples/systemd/hdr-sift.service ${PROJECT_SOURCE_DIR}/examples/systemd/hdr-sift.timer
  ${PROJECT_SOURCE_DIR}/examples/systemd/hdr-sift-serve.service
  DESTINATION ${HDRSIFT_INSTALL_DOCDIR}/examples)
# HDR-SIFT.COM, which the user copies into TPK's main directory for --serve;
# a build without nasm has none to install.
if(HDRSIFT_DOS_COM)
  install(FILES ${HDRSIFT_DOS_COM} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/hdr-sift/dos)
endif()

# ---- Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hdr-sift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HDRSIFT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "merges packet-radio BBS message listings into TPK's lists")
set(CPACK_PACKAGE_DESCRIPTION
  "HDR-SIFT reads the message listings that the terminal program TPK captured\n"
  "from a packet-radio BBS and merges the new headers into TPK's list file for\n"
  "that BBS, in message-number order. In the same run it drops killed and old\n"
  "headers, tags the bulletins TPK's configuration asks for, and carries new\n"
  "private mail into the private-mail list. Every run is all or nothing.\n"
  "It runs full-screen in a terminal, or as a batch run for cron.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends field comes from the libraries the program is linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps CPack would quietly build a package with no Depends
# field; this file stops it first.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
include(CPack)
