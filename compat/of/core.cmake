# Core: events, logging, utilities, data path, file paths, images.
target_sources(of PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/ofDataPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ofFileUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ofImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ofLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ofPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ofUtils.cpp
)

# Images are decoded with FreeImage. The imported target is global so that the
# tests can write their fixture images with it too.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage FreeImage REQUIRED)
if(NOT TARGET FreeImage::FreeImage)
  add_library(FreeImage::FreeImage UNKNOWN IMPORTED GLOBAL)
  set_target_properties(FreeImage::FreeImage PROPERTIES
    IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})
endif()
target_link_libraries(of PRIVATE FreeImage::FreeImage)

# ofMain.h brings glm's vector and matrix types, as in openFrameworks.
find_package(glm CONFIG REQUIRED)
target_link_libraries(of PUBLIC glm::glm)
