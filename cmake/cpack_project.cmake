# Read by cpack for each generator. CPackDeb quietly writes no Depends at all when dpkg-shlibdeps
# is missing: refuse instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZOLTARI_CPACK_SHLIBDEPS dpkg-shlibdeps)
  if(NOT ZOLTARI_CPACK_SHLIBDEPS)
    message(FATAL_ERROR "The Debian packages need dpkg-shlibdeps to read their dependencies from the "
                        "binaries: apt-get install dpkg-dev (tools/deps.sh release)")
  endif()
endif()
