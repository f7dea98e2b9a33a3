# Core: events, logging, utilities, data path, file paths, images.
target_sources(of PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/ofLog.cpp
)
