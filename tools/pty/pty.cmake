# The pseudo-terminal harness: runs a program in a pty and reads its screen with libvterm. The
# end-to-end tests, the benchmark and the screenshot tool use it; it builds whenever libvterm is
# there.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VTERM IMPORTED_TARGET vterm)
endif()
if(TARGET PkgConfig::VTERM)
  add_library(zoltari_pty_harness STATIC tools/pty/pty_harness.cpp)
  target_include_directories(zoltari_pty_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zoltari_pty_harness PUBLIC PkgConfig::VTERM PRIVATE zoltari_warnings util)
endif()
