# `cmake --install` into a fresh prefix: the binary in bin/, the manual page in share/man/man6/,
# the VGA font's notice in share/doc/zoltari/, and nothing of the Debian package's own layout.
#   cmake -DBUILD_DIR=build -DPREFIX=/tmp/somewhere -DMAN_PAGE=doc/zoltari.6 [-DSDL=ON] -P install_prefix.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(problems "")
if(NOT EXISTS "${PREFIX}/bin/zoltari" OR IS_DIRECTORY "${PREFIX}/bin/zoltari")
  string(APPEND problems "  no ${PREFIX}/bin/zoltari\n")
else()
  execute_process(COMMAND "${PREFIX}/bin/zoltari" --version RESULT_VARIABLE rc OUTPUT_VARIABLE version)
  if(NOT rc EQUAL 0 OR NOT version MATCHES "^zoltari ")
    string(APPEND problems "  the installed bin/zoltari --version: exit ${rc}, '${version}'\n")
  endif()
endif()

set(man "${PREFIX}/share/man/man6/zoltari.6")
if(EXISTS "${man}")
  file(SHA256 "${man}" installed)
  file(SHA256 "${MAN_PAGE}" source)
  if(NOT installed STREQUAL source)
    string(APPEND problems "  ${man} differs from ${MAN_PAGE}\n")
  endif()
elseif(NOT EXISTS "${man}.gz")
  string(APPEND problems "  no ${man} (nor .gz)\n")
endif()

file(GLOB_RECURSE all RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT all)
foreach(f IN LISTS all)
  if(NOT f MATCHES "^(bin/zoltari|share/man/man6/zoltari\\.6(\\.gz)?|share/doc/zoltari/vga-font-notice\\.txt)$" AND
     NOT (SDL AND f MATCHES "^(bin/zoltari-sdl|share/man/man6/zoltari-sdl\\.6|share/applications/zoltari-sdl\\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/zoltari-sdl\\.png)$"))
    string(APPEND problems "  unexpected file ${f}\n")
  endif()
endforeach()

# The window build, where SDL2 was found: the binary, its page, the desktop entry and the icons.
if(SDL)
  set(sdl_files bin/zoltari-sdl share/man/man6/zoltari-sdl.6 share/applications/zoltari-sdl.desktop)
  foreach(size IN LISTS ICON_SIZES) # the sizes the build drew, none without libpng
    list(APPEND sdl_files share/icons/hicolor/${size}x${size}/apps/zoltari-sdl.png)
  endforeach()
  foreach(f IN LISTS sdl_files)
    if(NOT EXISTS "${PREFIX}/${f}")
      string(APPEND problems "  no ${PREFIX}/${f}\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "cmake --install into ${PREFIX}:\n${problems}")
endif()
message(STATUS "installed: ${all}")
