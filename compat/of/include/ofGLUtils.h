// ofGLUtils: the OpenGL headers for every graphics header of compat/of.
//
// Provides:
//   the GL 3.2 core API through GLEW (GL_RGBA, GLuint, glGetIntegerv, ...)
//   ofGetGLFormatFromInternal(internalFormat): the pixel format matching a
//     texture's internal format (GL_RGBA8 -> GL_RGBA)
//   ofGetNumChannelsFromGLFormat(format)
//   ofIsGLProgrammableRenderer(): always true here
// Leaves out: OpenGL ES, the fixed-function renderer, ofGLSupportsNPOTTextures
//   and the other capability queries (GL 3.2 has them all).
//
// GLEW must come before any other GL header; every compat/of graphics header
// includes this one first so that the order never depends on the caller.
#pragma once

#include <GL/glew.h>

GLenum ofGetGLFormatFromInternal(GLint internalFormat);
int ofGetNumChannelsFromGLFormat(GLenum format);
inline bool ofIsGLProgrammableRenderer() { return true; }
