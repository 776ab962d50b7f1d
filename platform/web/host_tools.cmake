# A cross build's converters (fontc, artc, textc; iconc for Windows) must run on the build machine: unless
# ZOLTARI_HOST_TOOLS_DIR names prebuilt ones, they are a build of their own with the host's
# compiler (host_tools/CMakeLists.txt), configured here and built by every build of this one before
# anything runs them. That build's own dependency scan sees every header they include, so a change
# to the code page 437 table rebuilds them, and then what they made.
if(NOT ZOLTARI_HOST_TOOLS_DIR)
  set(host_dir ${CMAKE_BINARY_DIR}/host-tools)
  # The cross compiler's variables are the toolchain's, not the host's.
  set(host_env ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CXXFLAGS --unset=LDFLAGS)
  set(host_iconc OFF)
  if(WIN32)
    set(host_iconc ON)
  endif()
  execute_process(
    COMMAND ${host_env} ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/host_tools -B ${host_dir} -G Ninja
            -DCMAKE_BUILD_TYPE=Release -DZOLTARI_GENERATED_DIR=${CMAKE_BINARY_DIR}/generated
            -DZOLTARI_ICONC_STANDALONE=${host_iconc}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the host tools (fontc, artc, textc) in ${host_dir} failed")
  endif()
  # Always run; the tools' files change only when the host build relinks them, and only then
  # does what depends on them run again.
  add_custom_target(zoltari_host_tools
    COMMAND ${host_env} ${CMAKE_COMMAND} --build ${host_dir}
    BYPRODUCTS ${host_dir}/fontc ${host_dir}/artc ${host_dir}/textc $<$<BOOL:${host_iconc}>:${host_dir}/iconc>
    COMMENT "Building the host tools (fontc, artc, textc)"
    VERBATIM)
  set(ZOLTARI_HOST_TOOLS_DIR ${host_dir})
  # iconc, for the page's icons, only where the host has libpng.
  file(STRINGS ${host_dir}/CMakeCache.txt ZOLTARI_HOST_ICONC REGEX "^ZOLTARI_HOST_ICONC:INTERNAL=ON$")
  if(ZOLTARI_HOST_ICONC)
    set(ZOLTARI_HOST_ICONC_BUILD ${host_env} ${CMAKE_COMMAND} --build ${host_dir} --target iconc)
  endif()
endif()
