# What `cmake --install` puts under the prefix, and the Debian package made of the same
# files (`cpack -G DEB` in a release build folder):
#   bin/vornex                               the program (--strip takes out its symbols)
#   share/man/man1/vornex.1.gz               the manual page
#   share/doc/vornex/                        README.md, the sample bank earth-science.txt,
#                                            copyright, changelog.gz
#   share/bash-completion/completions/vornex the bash completion of the command line
# Every file installed is listed in the build folder's install_manifest.txt, which is what
# `xargs rm < install_manifest.txt` removes.

set(VORNEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vornex)

install(TARGETS vornex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are kept compressed as Debian's policy asks: gzip -9n gives the same bytes on
# every build (no name, no time in the header). Without gzip the page goes in as it stands.
find_program(VORNEX_GZIP gzip)
set(VORNEX_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${VORNEX_PACKAGING_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog
               @ONLY)
if(VORNEX_GZIP)
  set(VORNEX_MAN_PAGE ${PROJECT_BINARY_DIR}/vornex.1.gz)
  set(VORNEX_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${VORNEX_MAN_PAGE}
    COMMAND ${VORNEX_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/vornex.1 > ${VORNEX_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/vornex.1 VERBATIM)
  add_custom_command(OUTPUT ${VORNEX_CHANGELOG}
    COMMAND ${VORNEX_GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog > ${VORNEX_CHANGELOG}
    DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(vornex_compressed_docs ALL DEPENDS ${VORNEX_MAN_PAGE} ${VORNEX_CHANGELOG})
  add_dependencies(vornex vornex_compressed_docs)
else()
  set(VORNEX_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/vornex.1)
  set(VORNEX_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
endif()
install(FILES ${VORNEX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md examples/earth-science.txt ${VORNEX_PACKAGING_DIR}/copyright
              ${VORNEX_CHANGELOG}
        DESTINATION ${VORNEX_DOC_DIR})

# Where bash-completion looks for a command's completion, loaded when it is first used.
install(FILES data/bash-completion/vornex
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# `cmake --build <folder> --target uninstall` removes what the last install put in place.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)

# The Debian package: vornex_<version>_<architecture>.deb. A cross build's toolchain file
# names the architecture (CPACK_DEBIAN_PACKAGE_ARCHITECTURE); otherwise dpkg tells it, and
# dpkg-shlibdeps (package dpkg-dev) reads the dependencies from the binary.
set(CPACK_PACKAGE_NAME vornex)
set(CPACK_PACKAGE_VENDOR "The Vornex developers")
set(CPACK_PACKAGE_CONTACT "The Vornex developers <vornex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose test papers from a question bank")
set(CPACK_PACKAGE_DESCRIPTION
    "Vornex reads a plain-text question bank, asks how many questions each paper\n"
    "gets, how many papers to make and which file to put them in, and appends that\n"
    "many papers of distinct questions drawn at random to the file. It runs in a\n"
    "text terminal, or in batch mode with its answers on standard input.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vornex)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows only the build machine's libraries, so the package of a cross
  # build names its dependencies itself: the newest symbol versions the program links are
  # the same on every machine, GLIBC_2.34 and GLIBCXX_3.4.29 (GCC 11). A program that
  # carries its own copy of the C++ run-time needs only the C library.
  if(VORNEX_OWN_CXX_RUNTIME)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1, libstdc++6 (>= 11)")
  endif()
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
