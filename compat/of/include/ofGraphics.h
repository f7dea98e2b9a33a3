// ofGraphics: 2D drawing and the matrix stack of the current window.
//
// Provides:
//   matrices: ofPushMatrix, ofPopMatrix, ofMultMatrix, ofTranslate, ofScale,
//     ofLoadIdentityMatrix, ofGetCurrentMatrix
//   views: ofViewport, ofGetCurrentViewport, ofGetViewportWidth,
//     ofGetViewportHeight (more on the renderer: ofGetCurrentRenderer())
//   colour and style: ofSetColor, ofFill, ofNoFill, ofGetFill, ofSetLineWidth,
//     ofSetCircleResolution, ofEnableAlphaBlending, ofDisableAlphaBlending,
//     ofPushStyle, ofPopStyle, ofGetStyle, ofSetStyle
//   background: ofBackground, ofBackgroundGradient, ofSetBackgroundColor,
//     ofGetBackgroundColor, ofSetBackgroundAuto, ofClear
//   shapes: ofDrawRectangle, ofDrawRectRounded, ofDrawTriangle, ofDrawCircle,
//     ofDrawLine
// Leaves out: ellipses, curves, bitmap strings, rectangle modes, depth test,
//   screen grabs, 3D primitives, rounded rectangles with a radius per corner.
//
// Everything acts on the renderer of the current window (the one being
// updated or drawn, or the newest one outside the main loop); without a window
// the call logs an error and does nothing. Coordinates have the origin at the
// top-left corner and y pointing down (see ofMatrixStack.h); inside
// ofFbo::begin/end they are the framebuffer's. Colours are 0-255.
//
// Defaults, as in openFrameworks: white, filled, line width 1, alpha
// blending on, background grey 200 cleared at the start of every frame.
#pragma once

#include <glm/mat4x4.hpp>

#include "ofColor.h"
#include "ofGLProgrammableRenderer.h"
#include "ofMatrixStack.h"
#include "ofRectangle.h"

void ofPushMatrix();
void ofPopMatrix();  // an unbalanced pop logs an error and changes nothing
void ofMultMatrix(const glm::mat4& m);
void ofTranslate(float x, float y, float z = 0);
void ofScale(float x, float y, float z = 1);
void ofLoadIdentityMatrix();
glm::mat4 ofGetCurrentMatrix(ofMatrixMode mode);

// Viewports in the coordinates of the surface being drawn to (origin at the
// top left; see ofGLProgrammableRenderer::viewport).
void ofViewport(float x, float y, float w, float h, bool vflip = true);
void ofViewport(const ofRectangle& r);
ofRectangle ofGetCurrentViewport();
int ofGetViewportWidth();
int ofGetViewportHeight();

void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int gray);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int a);
void ofFill();
void ofNoFill();
ofFillFlag ofGetFill();
void ofSetLineWidth(float width);
void ofSetCircleResolution(int resolution);
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
// Saves colour, fill, line width, blending and circle resolution; pops
// restore them (an unbalanced pop logs an error and changes nothing).
void ofPushStyle();
void ofPopStyle();
ofStyle ofGetStyle();
void ofSetStyle(const ofStyle& style);

// Sets the background colour and clears the current framebuffer to it.
void ofBackground(int r, int g, int b, int a = 255);
void ofBackground(int gray, int a = 255);
void ofBackground(const ofColor& color);
// Fills the viewport with a gradient, whatever the matrices.
void ofBackgroundGradient(const ofColor& inner, const ofColor& outer, ofGradientMode mode = OF_GRADIENT_CIRCULAR);
// Sets the colour of the automatic clear without clearing now.
void ofSetBackgroundColor(const ofColor& color);
ofColor ofGetBackgroundColor();
// On (the default): each frame starts cleared to the background colour.
void ofSetBackgroundAuto(bool automatic);
// Clears colour, depth and stencil of the current framebuffer.
void ofClear(float r, float g, float b, float a = 0);
void ofClear(float gray, float a = 0);
void ofClear(const ofColor& color);

// Outlined after ofNoFill. A rectangle carries texture coordinates from (0, 0)
// at (x, y) to (1, 1), so between ofTexture::bind and unbind it shows the
// texture.
void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& r);
// The radius is limited to half the shorter side.
void ofDrawRectRounded(float x, float y, float w, float h, float radius);
void ofDrawRectRounded(const ofRectangle& r, float radius);
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofDrawCircle(float x, float y, float radius);
void ofDrawLine(float x1, float y1, float x2, float y2);
void ofDrawLine(const glm::vec3& a, const glm::vec3& b);
