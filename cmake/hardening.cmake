# Debian's hardening for the programs we ship, as dpkg-buildflags gives it: fortified libc calls,
# a stack protector, position-independent executables and a read-only GOT bound at start (full
# RELRO, BIND_NOW). _FORTIFY_SOURCE needs the optimiser, so a debug build goes without it.
option(ZOLTARI_HARDENING "Build with Debian's hardening flags" ON)
if(ZOLTARI_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Undefined first: some compilers define their own level, and a redefinition is a warning.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
