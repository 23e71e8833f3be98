# Install rules and the Debian package.
#
#   cmake --install BUILD --prefix DIR
#     DIR/bin/vornakelthimbrule
#     DIR/share/man/man1/vornakelthimbrule.1.gz
#     DIR/share/doc/vornakelthimbrule/README.md
#     DIR/share/doc/vornakelthimbrule/LICENSE     the MIT licence
#     DIR/share/doc/vornakelthimbrule/copyright   the same, in Debian's
#                                                 machine-readable form
#     DIR/share/doc/vornakelthimbrule/examples/   the sample working folder
#
#   cpack -G DEB --config BUILD/CPackConfig.cmake   (from any folder)
#     BUILD/vornakelthimbrule_VERSION_ARCH.deb: the same files under /usr, the
#     program stripped, its dependencies worked out from the binary by
#     dpkg-shlibdeps (Debian's dpkg-dev and file).

include(GNUInstallDirs)

# The version stands in one place, src/version.h.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/version.h vorna_version_line
     REGEX "kProgramVersion = \"[^\"]+\"")
if(NOT vorna_version_line MATCHES "\"([^\"]+)\"")
  message(FATAL_ERROR "src/version.h: kProgramVersion not found")
endif()
set(VORNA_VERSION ${CMAKE_MATCH_1})

# The manual page with the version filled in, compressed as Debian keeps
# manual pages (-n: no name or time stamp, so the same page gives the same
# bytes).
find_program(VORNA_GZIP gzip REQUIRED)
set(vorna_manual ${CMAKE_BINARY_DIR}/vornakelthimbrule.1)
configure_file(${CMAKE_SOURCE_DIR}/doc/vornakelthimbrule.1.in ${vorna_manual} @ONLY)
add_custom_command(OUTPUT ${vorna_manual}.gz
                   COMMAND ${VORNA_GZIP} -9 -n -k -f ${vorna_manual}
                   DEPENDS ${vorna_manual}
                   COMMENT "Compressing the manual page" VERBATIM)
add_custom_target(vorna_manual ALL DEPENDS ${vorna_manual}.gz)
# Built with the program, so that a build of the program alone (scripts/
# run-sample builds that target) installs too.
add_dependencies(vornakelthimbrule vorna_manual)

# The licence, and Debian's copyright file made from it: the holder and the
# text stand in one place, LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE vorna_license)
if(NOT vorna_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission .*)$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the permission text")
endif()
set(VORNA_COPYRIGHT ${CMAKE_MATCH_1})
# Each line of the text indented by one blank, an empty line written as " .".
string(STRIP "${CMAKE_MATCH_2}" vorna_license_text)
string(REPLACE "\n\n" "\n.\n" vorna_license_text "${vorna_license_text}")
string(REPLACE "\n" "\n " vorna_license_text "${vorna_license_text}")
set(VORNA_LICENSE_TEXT " ${vorna_license_text}")
configure_file(${CMAKE_SOURCE_DIR}/doc/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)

install(TARGETS vornakelthimbrule RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${vorna_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample as a fresh working folder: sortie/ is there, empty (no output
# of an earlier run, no placeholder file).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        REGEX "/sortie/[^/]+$" EXCLUDE)

set(VORNA_PACKAGE_MAINTAINER
    "Vornakelthimbrule maintainers <maintainers@vornakelthimbrule.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
# CPack works and writes the package in the build folder, from whatever
# folder it is started: nothing lands in the source tree.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_NAME vornakelthimbrule)
set(CPACK_PACKAGE_VERSION ${VORNA_VERSION})
set(CPACK_PACKAGE_VENDOR Quorel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "karaoke SAMI caption files, coloured syllable by syllable")
# The long description, in lines of the width Debian's tools show.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "From a caption text whose syllables are marked with '&', a list of frame"
  "numbers per syllable and a colour file, vornakelthimbrule writes a SAMI"
  "caption file (.smi) in which every line is previewed, then re-coloured"
  "syllable by syllable as it is sung, on a two-row display. Players that"
  "read SAMI (mpv, VLC, anything built on FFmpeg) show the result over the"
  "video. The console dialogue is in French.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
