// ofAppRunner: the free functions that start windows and apps and ask about
// the current window.
//
// Provides:
//   ofInitGLFW(), ofGetDisplayProblem(), ofCreateWindow(settings), ofRunApp(window, app),
//   ofRunMainLoop()
//   ofGetCurrentWindow(), ofGetCurrentRenderer() (ofGLProgrammableRenderer.h)
//   ofGetWidth(), ofGetHeight(), ofGetWindowWidth(), ofGetWindowHeight(),
//   ofGetWindowPositionX(), ofGetWindowPositionY(), ofSetWindowTitle(title),
//   ofSetEscapeQuitsApp(bool), ofSetVerticalSync(bool), ofGetFrameNum()
//   ofDisplayLostEvent() (not in openFrameworks)
// Leaves out: ofSetupOpenGL, ofRunApp(app) without a window, ofExit,
//   ofSetFrameRate/ofGetFrameRate, ofToggleFullscreen, screen-size queries.
//
// Typical start:
//   ofGLFWWindowSettings s;
//   s.setSize(1600, 900);
//   auto window = ofCreateWindow(s);   // null if it could not be made
//   ofRunApp(window, std::make_shared<MyApp>());   // MyApp::setup runs here
//   return ofRunMainLoop();            // until the last window is gone
//
// GLFW is initialised by the first window or by ofInitGLFW(), which code
// that asks GLFW directly (glfwGetMonitors) before any window exists calls
// first; it is idempotent. Windows still open at process exit are closed
// then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofEvent.h"
#include "ofMainLoop.h"
#include "ofWindowSettings.h"

bool ofInitGLFW();
// After a window or ofInitGLFW failed: whether it was for want of a display
// at all, in words for the user ("DISPLAY is not set", "cannot open the X
// display \":7\"", else what GLFW said). Empty when the display was
// there, and a window that failed then failed for its OpenGL context.
std::string ofGetDisplayProblem();

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings);
// A null window logs an error and drops the app (setup is not called).
void ofRunApp(const std::shared_ptr<ofAppBaseWindow>& window, std::shared_ptr<ofBaseApp> app);
int ofRunMainLoop();

// The window being set up, updated, drawn or given an event; outside the
// loop the one made current last. Null when none (or it was dropped).
std::shared_ptr<ofAppBaseWindow> ofGetCurrentWindow();

// Of the current window; 0 without one.
int ofGetWidth();
int ofGetHeight();
int ofGetWindowWidth();
int ofGetWindowHeight();
int ofGetWindowPositionX();
int ofGetWindowPositionY();
void ofSetWindowTitle(const std::string& title);
void ofSetVerticalSync(bool enabled);

void ofSetEscapeQuitsApp(bool quits);
// Passes of the main loop so far.
std::uint64_t ofGetFrameNum();

// Notified when the display is gone (the X server ended or crashed, the
// connection broke): the program's last chance to keep work that is not
// saved. Notified once, on the main thread, from inside whichever call found
// the display gone; the process ends with status 1 once the listeners
// return, so they must not touch a window, a GL object or the display, and
// should be quick. Never notified without X.
ofEvent<void>& ofDisplayLostEvent();
