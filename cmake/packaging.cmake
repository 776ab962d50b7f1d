# Installing and packaging: the manual page beside the binary, and a Debian package by CPack.
#
#   cmake --install build [--prefix DIR]   bin/zoltari, share/man/man6/zoltari.6
#   (cd build && cpack -G DEB)              zoltari_1.00_<arch>.deb: /usr/games/zoltari and
#                                           /usr/share/man/man6/zoltari.6.gz, as Debian has games

install(FILES ${PROJECT_SOURCE_DIR}/doc/zoltari.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian keeps games in /usr/games and gzips manual pages. Those files make a component of their
# own that only CPack asks for, so a plain `cmake --install` keeps the usual bin/ layout.
set(ZOLTARI_MAN_GZ ${CMAKE_BINARY_DIR}/man/zoltari.6.gz)
add_custom_command(
  OUTPUT ${ZOLTARI_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/zoltari.6 ${CMAKE_BINARY_DIR}/man/zoltari.6
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/zoltari.6
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/zoltari.6
  COMMENT "Compressing the manual page for the Debian package"
  VERBATIM)
add_custom_target(zoltari_man_gz ALL DEPENDS ${ZOLTARI_MAN_GZ})
install(TARGETS zoltari RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
# Stripped as dh_strip does: CPack's plain strip leaves the compiler's .comment, which lintian tags.
function(zoltari_install_stripped binary component)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                        --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/${binary}\"
                                COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
zoltari_install_stripped(zoltari debian)
install(FILES ${ZOLTARI_MAN_GZ} DESTINATION share/man/man6 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/copyright DESTINATION share/doc/zoltari COMPONENT debian
        EXCLUDE_FROM_ALL)

# Debian wants a changelog beside the copyright in every package, gzipped.
set(ZOLTARI_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${ZOLTARI_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/debian/changelog
  VERBATIM)
add_custom_target(zoltari_changelog_gz ALL DEPENDS ${ZOLTARI_CHANGELOG_GZ})
install(FILES ${ZOLTARI_CHANGELOG_GZ} DESTINATION share/doc/zoltari COMPONENT debian EXCLUDE_FROM_ALL)

# The window build is a package of its own beside the terminal's, so each depends only on the
# libraries it links (SDL2 or ncurses).
if(ZOLTARI_SDL_BUILT)
  set(ZOLTARI_SDL_MAN_GZ ${CMAKE_BINARY_DIR}/man/zoltari-sdl.6.gz)
  add_custom_command(
    OUTPUT ${ZOLTARI_SDL_MAN_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6 ${CMAKE_BINARY_DIR}/man/zoltari-sdl.6
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/zoltari-sdl.6
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6
    COMMENT "Compressing the window build's manual page for the Debian package"
    VERBATIM)
  add_custom_target(zoltari_sdl_man_gz ALL DEPENDS ${ZOLTARI_SDL_MAN_GZ})
  install(TARGETS zoltari-sdl RUNTIME DESTINATION games COMPONENT sdl EXCLUDE_FROM_ALL)
  zoltari_install_stripped(zoltari-sdl sdl)
  install(FILES ${ZOLTARI_SDL_MAN_GZ} DESTINATION share/man/man6 COMPONENT sdl EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/copyright-sdl DESTINATION share/doc/zoltari-sdl
          RENAME copyright COMPONENT sdl EXCLUDE_FROM_ALL)
  install(FILES ${ZOLTARI_CHANGELOG_GZ} DESTINATION share/doc/zoltari-sdl COMPONENT sdl EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/sdl/zoltari-sdl.desktop DESTINATION share/applications
          COMPONENT sdl EXCLUDE_FROM_ALL)
  foreach(size IN LISTS ZOLTARI_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/zoltari-sdl.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT sdl EXCLUDE_FROM_ALL)
  endforeach()
  set(CPACK_DEBIAN_SDL_PACKAGE_NAME zoltari-sdl)
  set(CPACK_DEBIAN_SDL_PACKAGE_SECTION games)
  # One string: set() with several would make a list, its items joined by ";".
  string(CONCAT CPACK_COMPONENT_SDL_DESCRIPTION
         "satirical Finnish warez-dealing strategy game in a window\n"
         "ZoLTaRiNoMaGGaPuRaaNi on the VGA text screen of a 1990s PC, in an SDL2 window:\n"
         "the same game as the zoltari package's, shown as the VGA showed it.")
endif()

set(CPACK_PACKAGE_NAME zoltari)
# The game writes its version as 1.00; so does the package.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_VENDOR "ZoLTaRi-CReW")
set(CPACK_PACKAGE_CONTACT "The zoltari developers <maintainers@users.noreply.c-seed-ba047ad2.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Each package's description starts with its own synopsis. CPACK_PACKAGE_DESCRIPTION_SUMMARY
# stays unset: CPackDeb would put it in front of every package's description, the window's too.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "satirical Finnish warez-dealing strategy game for the terminal\n"
       "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri, from the 80 x 25 text screen of a\n"
       "1990s PC: buy a game from VivuDiri's shop, crack its copy protection, fix the\n"
       "bugs and sell or upload it, while the police close in. Needs a terminal of at\n"
       "least 80 x 25.")
set(CPACK_COMPONENT_DEBIAN_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL debian)
if(ZOLTARI_SDL_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL sdl)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE) # a package for each component
set(CPACK_DEBIAN_DEBIAN_PACKAGE_NAME zoltari)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link and their versions, read by dpkg-shlibdeps (dpkg-dev). There is
# no fallback: a package without versions installs where its binary cannot start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
include(CPack)

if(ZOLTARI_TESTS)
  add_test(NAME install_help_matches_man
           COMMAND ${CMAKE_COMMAND} -DZOLTARI=$<TARGET_FILE:zoltari> -DMAN_PAGE=${PROJECT_SOURCE_DIR}/doc/zoltari.6
                   -P ${PROJECT_SOURCE_DIR}/tests/install/help_matches_man.cmake)
  add_test(NAME install_into_prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   -DMAN_PAGE=${PROJECT_SOURCE_DIR}/doc/zoltari.6 -DSDL=${ZOLTARI_SDL_BUILT}
                   "-DICON_SIZES=${ZOLTARI_ICON_SIZES}"
                   -P ${PROJECT_SOURCE_DIR}/tests/install/install_prefix.cmake)
  set_tests_properties(install_help_matches_man install_into_prefix PROPERTIES TIMEOUT 60)
  find_program(ZOLTARI_GROFF groff)
  if(ZOLTARI_GROFF)
    # -z prints nothing but the warnings: any output fails.
    add_test(NAME install_man_page_groff_clean
             COMMAND ${ZOLTARI_GROFF} -man -Tutf8 -ww -z ${PROJECT_SOURCE_DIR}/doc/zoltari.6)
    set_tests_properties(install_man_page_groff_clean PROPERTIES FAIL_REGULAR_EXPRESSION "." TIMEOUT 30)
  endif()
  find_program(ZOLTARI_DPKG_DEB dpkg-deb)
  if(ZOLTARI_DPKG_DEB)
    add_test(NAME install_debian_package
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DOUT=${CMAKE_BINARY_DIR}/package-test
                     -DCPACK=${CMAKE_CPACK_COMMAND}
                     -DDPKG_DEB=${ZOLTARI_DPKG_DEB} -DSDL=${ZOLTARI_SDL_BUILT}
                     # the hardening is checked where it is built: _FORTIFY_SOURCE only outside debug
                     "-DREADELF=$<$<BOOL:${ZOLTARI_HARDENING}>:${CMAKE_READELF}>"
                     "-DFORTIFIED=$<AND:$<BOOL:${ZOLTARI_HARDENING}>,$<NOT:$<CONFIG:Debug>>>"
                     "-DICON_SIZES=${ZOLTARI_ICON_SIZES}" -P ${PROJECT_SOURCE_DIR}/tests/install/debian_package.cmake)
    set_tests_properties(install_debian_package PROPERTIES TIMEOUT 120)
  endif()
endif()
