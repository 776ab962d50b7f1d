# The terminal renderer's bytes on the game's own frames, against the minimal diff's bound.
# It needs the bound (bench/diff_model) and libvterm's view, which come with the tests.
if(TARGET zoltari_diff_model AND TARGET zoltari_vterm_view)
  add_executable(zoltari_frame_bytes bench/frame_bytes.cpp)
  target_link_libraries(zoltari_frame_bytes PRIVATE zoltari_core zoltari_frame zoltari_vterm_view zoltari_diff_model
                                                    zoltari_warnings)
  # A short pass: a frame libvterm shows wrong, or a renderer beyond its factor of the bound, fails it.
  add_test(NAME frame_bytes_quick COMMAND zoltari_frame_bytes --commands 150)
  set_tests_properties(frame_bytes_quick PROPERTIES TIMEOUT 120)
endif()
