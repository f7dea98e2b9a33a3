# Interface targets that carry the project's compile settings; every target of
# the project links them instead of setting flags globally.

add_library(zb_warnings INTERFACE)
target_compile_options(zb_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)

add_library(zb_sanitizers INTERFACE)
if(ZB_SANITIZE)
  target_compile_options(zb_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zb_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Fuzzing instruments every library for coverage; the fuzz targets add the
# libFuzzer driver themselves.
if(ZB_FUZZ)
  target_compile_options(zb_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(zb_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(zb_options INTERFACE)
target_link_libraries(zb_options INTERFACE zb_warnings zb_sanitizers)

# Copies data/ next to an executable so that its data path resolves.
function(zb_copy_data target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZB_DATA_DIR} $<TARGET_FILE_DIR:${target}>/data
    VERBATIM)
endfunction()
