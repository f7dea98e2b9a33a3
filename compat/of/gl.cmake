# Windows, main loop, renderer, textures, framebuffers, shaders, meshes.
# Only the programmable GL 3.2 core renderer exists; GLFW gives the windows
# and contexts, GLEW loads the entry points.
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(glfw3 REQUIRED)
find_package(glm REQUIRED)
# Fonts are rasterised with FreeType; it stays out of the public headers.
find_package(Freetype REQUIRED)

target_sources(of PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/glContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofMatrixStack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofGLProgrammableRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofGraphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofTexture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofShader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofFbo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofCoreEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofAppGLFWWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofMainLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofImageGL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gl/ofTrueTypeFont.cpp
)

# X errors that other clients cause are logged, not fatal, and a lost X
# server gives the program a last call before the process ends (X11 only).
if(WIN32)
  target_sources(of PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/gl/xErrors_none.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/gl/xIOErrors_none.cpp)
else()
  find_package(X11 REQUIRED)
  target_sources(of PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/gl/xErrors_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/gl/xIOErrors_x11.cpp)
  target_link_libraries(of PRIVATE X11::X11)
endif()

# GLEW and glm appear in the public headers (GL enums and types, glm::vec3).
target_link_libraries(of PUBLIC GLEW::GLEW OpenGL::GL glm::glm PRIVATE glfw Freetype::Freetype)
