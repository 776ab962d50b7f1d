# Debian's hardening for the programs we ship, as dpkg-buildflags gives it: fortified libc calls,
# a stack protector, position-independent executables and a read-only GOT bound at start (full
# RELRO, BIND_NOW). _FORTIFY_SOURCE needs the optimiser, so a debug build goes without it.
#
# ZOLTARI_STATIC links every program with nothing dynamic: glibc, libstdc++ and libtinfo from
# their static archives, as one static PIE that runs on any x86-64 Linux.
option(ZOLTARI_HARDENING "Build with Debian's hardening flags" ON)
option(ZOLTARI_STATIC "Link the programs statically (static-pie), libtinfo from its archive" OFF)
if(ZOLTARI_STATIC)
  # pkg-config's libraries are looked up with find_library: only the archives will do.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()
if(ZOLTARI_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  if(ZOLTARI_STATIC)
    # CMake's own -pie would make a dynamic executable again: the code is PIE, the link static-pie.
    add_link_options(-static-pie)
  else()
    include(CheckPIESupported)
    check_pie_supported()
  endif()
  # Undefined first: some compilers define their own level, and a redefinition is a warning.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
elseif(ZOLTARI_STATIC)
  add_link_options(-static)
endif()
