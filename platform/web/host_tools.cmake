# The web build's converters (fontc, artc) must run on the build machine: unless
# ZOLTARI_HOST_TOOLS_DIR names prebuilt ones, they are built here with the host's compiler, at
# configure time, before the cmake files that use them are read. Editing a converter configures
# again, which builds it again.
if(NOT ZOLTARI_HOST_TOOLS_DIR)
  set(host_dir ${CMAKE_BINARY_DIR}/host-tools)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CXXFLAGS --unset=LDFLAGS
            ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/host_tools -B ${host_dir} -G Ninja
            -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${host_dir} RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the host tools (fontc, artc) in ${host_dir} failed")
  endif()
  set(ZOLTARI_HOST_TOOLS_DIR ${host_dir})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/tools/fontc.cpp ${PROJECT_SOURCE_DIR}/tools/artc.cpp)
endif()
