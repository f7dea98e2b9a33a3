# The fonts of the data folder come from Debian packages and are copied in
# by the build, never committed: M+ 1 Medium (fonts-mplus; OpenType, which
# FreeType and Dear ImGui read under the .ttf name the program asks for) and
# DejaVu Sans (fonts-dejavu-core), the widget kit's own font.
set(ZB_FONT_COPIES
  /usr/share/fonts/opentype/mplus/Mplus1-Medium.otf fonts/mplus-1c-medium.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts/kit-sans.ttf)

set(zb_font_outputs)
list(LENGTH ZB_FONT_COPIES zb_font_count)
math(EXPR zb_font_last "${zb_font_count} - 1")
foreach(i RANGE 0 ${zb_font_last} 2)
  math(EXPR j "${i} + 1")
  list(GET ZB_FONT_COPIES ${i} from)
  list(GET ZB_FONT_COPIES ${j} to)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "${from} is missing: run scripts/setup (fonts-mplus, fonts-dejavu-core)")
  endif()
  add_custom_command(OUTPUT ${ZB_DATA_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${ZB_DATA_DIR}/${to}
    DEPENDS ${from}
    COMMENT "Copying ${from} to data/${to}"
    VERBATIM)
  list(APPEND zb_font_outputs ${ZB_DATA_DIR}/${to})
endforeach()
add_custom_target(zb_data_fonts ALL DEPENDS ${zb_font_outputs})
