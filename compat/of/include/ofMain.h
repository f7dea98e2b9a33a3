// ofMain: every header of this library in one include, as openFrameworks
// programs expect, plus glm for the vector and matrix types.
//
// One line per header, grouped by the part of the library that owns it; each
// part adds its own lines to its group.
#pragma once

#include <glm/glm.hpp>

// Core: events, logging, utilities, paths, colours, pixels, images.
#include "ofColor.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

// GL: windows, main loop, renderer, textures, framebuffers, shaders, meshes.
#include "ofAppBaseWindow.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofCoreEvents.h"
#include "ofFbo.h"
#include "ofGLProgrammableRenderer.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofMainLoop.h"
#include "ofMatrixStack.h"
#include "ofMesh.h"
#include "ofShader.h"
#include "ofTexture.h"
#include "ofTrueTypeFont.h"
#include "ofWindowSettings.h"

// Video.
