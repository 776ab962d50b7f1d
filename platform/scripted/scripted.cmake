# The scripted platform: the core on a virtual clock, for the unit tests, the soak and the benchmark.
add_library(zoltari_scripted STATIC platform/scripted/scripted_platform.cpp)
target_link_libraries(zoltari_scripted PUBLIC zoltari_core)
