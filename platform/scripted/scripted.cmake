# The scripted platform: the core on a virtual clock, for the unit tests, the soak and the
# benchmark. Link it with zoltari_link_game.
add_library(zoltari_scripted STATIC platform/scripted/scripted_platform.cpp)
target_include_directories(zoltari_scripted PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zoltari_scripted PUBLIC zoltari_warnings)
