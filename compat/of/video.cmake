# Video player on GStreamer: playbin decodes on GStreamer's threads, an appsink
# hands the decoder's pictures over and the player converts the ones it shows
# to RGBA (the benchmark can still ask for videoconvert in the pipeline).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZB_GSTREAMER REQUIRED IMPORTED_TARGET
  gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)

target_sources(of PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/video/GstPlayback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/video/ofVideoPlayer.cpp
)
# GStreamer stays out of the public headers; the private ones are for the
# video benchmark too.
target_link_libraries(of PRIVATE PkgConfig::ZB_GSTREAMER)
