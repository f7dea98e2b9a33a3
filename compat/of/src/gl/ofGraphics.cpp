/*
 * Forwards openFrameworks-style drawing, matrix, viewport, style and background calls to the
 * renderer returned by ofgl::requireRenderer. When that returns null, each call does nothing and
 * each getter returns a fixed default. Overloads that take grays, ofColor or ofRectangle unpack
 * their arguments into the full form, so only that form reaches the renderer. The two-dimensional
 * drawing calls pass z as 0.
 */
#include "ofGraphics.h"

#include "glContext.h"

namespace {

// Runs f on the renderer only when requireRenderer yields one. The name passed in is given to
// requireRenderer, so a call made without a renderer can be traced back to the function that made
// it.
template <class F>
void withRenderer(const char* who, F&& f) {
    if (auto* r = ofgl::requireRenderer(who)) f(*r);
}

}  // namespace

void ofPushMatrix() {
    withRenderer("ofPushMatrix", [](auto& r) { r.pushMatrix(); });
}
void ofPopMatrix() {
    withRenderer("ofPopMatrix", [](auto& r) { r.popMatrix(); });
}
void ofMultMatrix(const glm::mat4& m) {
    withRenderer("ofMultMatrix", [&](auto& r) { r.multMatrix(m); });
}
void ofTranslate(float x, float y, float z) {
    withRenderer("ofTranslate", [&](auto& r) { r.translate(x, y, z); });
}
void ofScale(float x, float y, float z) {
    withRenderer("ofScale", [&](auto& r) { r.scale(x, y, z); });
}
void ofLoadIdentityMatrix() {
    withRenderer("ofLoadIdentityMatrix", [](auto& r) { r.loadIdentityMatrix(); });
}
glm::mat4 ofGetCurrentMatrix(ofMatrixMode mode) {
    // Identity is the answer when there is no renderer; otherwise the matrix of the requested mode
    // is read from the renderer's matrix stack.
    glm::mat4 m(1.0f);
    withRenderer("ofGetCurrentMatrix", [&](auto& r) { m = r.getMatrixStack().getCurrentMatrix(mode); });
    return m;
}

void ofViewport(float x, float y, float w, float h, bool vflip) {
    withRenderer("ofViewport", [&](auto& r) { r.viewport(x, y, w, h, vflip); });
}
void ofViewport(const ofRectangle& r) { ofViewport(r.x, r.y, r.width, r.height); }
ofRectangle ofGetCurrentViewport() {
    // Stays default-constructed when there is no renderer.
    ofRectangle v;
    withRenderer("ofGetCurrentViewport", [&](auto& r) { v = r.getCurrentViewport(); });
    return v;
}
// The float width is truncated by the cast, so a width of 799.9 gives 799.
int ofGetViewportWidth() { return static_cast<int>(ofGetCurrentViewport().width); }
int ofGetViewportHeight() { return static_cast<int>(ofGetCurrentViewport().height); }

void ofSetColor(int r, int g, int b, int a) {
    withRenderer("ofSetColor", [&](auto& rr) {
        // The 0 to 255 ints are converted to float without rescaling, so any mapping to the 0 to 1
        // range happens in the renderer.
        rr.setColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
    });
}
// Gray sets all three channels and forces alpha to 255, so the one-argument form is always opaque.
void ofSetColor(int gray) { ofSetColor(gray, gray, gray, 255); }
void ofSetColor(const ofColor& c) { ofSetColor(c.r, c.g, c.b, c.a); }
void ofSetColor(const ofColor& c, int a) { ofSetColor(c.r, c.g, c.b, a); }
void ofFill() {
    withRenderer("ofFill", [](auto& r) { r.setFillMode(OF_FILLED); });
}
void ofNoFill() {
    withRenderer("ofNoFill", [](auto& r) { r.setFillMode(OF_OUTLINE); });
}
ofFillFlag ofGetFill() {
    // OF_FILLED is returned when there is no renderer.
    ofFillFlag f = OF_FILLED;
    withRenderer("ofGetFill", [&](auto& r) { f = r.getFillMode(); });
    return f;
}
void ofSetLineWidth(float width) {
    withRenderer("ofSetLineWidth", [&](auto& r) { r.setLineWidth(width); });
}
void ofSetCircleResolution(int resolution) {
    withRenderer("ofSetCircleResolution", [&](auto& r) { r.setCircleResolution(resolution); });
}
void ofEnableAlphaBlending() {
    withRenderer("ofEnableAlphaBlending", [](auto& r) { r.setBlendMode(OF_BLENDMODE_ALPHA); });
}
void ofDisableAlphaBlending() {
    withRenderer("ofDisableAlphaBlending", [](auto& r) { r.setBlendMode(OF_BLENDMODE_DISABLED); });
}

void ofPushStyle() {
    withRenderer("ofPushStyle", [](auto& r) { r.pushStyle(); });
}
void ofPopStyle() {
    withRenderer("ofPopStyle", [](auto& r) { r.popStyle(); });
}
ofStyle ofGetStyle() {
    ofStyle s;
    withRenderer("ofGetStyle", [&](auto& r) { s = r.getStyle(); });
    return s;
}
void ofSetStyle(const ofStyle& style) {
    withRenderer("ofSetStyle", [&](auto& r) { r.setStyle(style); });
}

void ofBackground(int r, int g, int b, int a) {
    withRenderer("ofBackground", [&](auto& rr) {
        rr.background(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
    });
}
void ofBackground(int gray, int a) { ofBackground(gray, gray, gray, a); }
void ofBackground(const ofColor& c) { ofBackground(c.r, c.g, c.b, c.a); }
void ofBackgroundGradient(const ofColor& inner, const ofColor& outer, ofGradientMode mode) {
    withRenderer("ofBackgroundGradient", [&](auto& r) { r.backgroundGradient(inner, outer, mode); });
}
void ofSetBackgroundColor(const ofColor& c) {
    withRenderer("ofSetBackgroundColor", [&](auto& r) { r.setBackgroundColor(c.r, c.g, c.b, c.a); });
}
ofColor ofGetBackgroundColor() {
    // Light opaque gray is returned when there is no renderer.
    ofColor c(200, 200, 200, 255);
    withRenderer("ofGetBackgroundColor", [&](auto& r) {
        // The renderer holds channels in 0 to 1. They are scaled to 0 to 255 and offset by half so
        // that narrowing rounds instead of truncating. For example, 0.5 becomes 128.0 rather than
        // 127.5.
        const glm::vec4 b = r.getBackgroundColor() * 255.f + 0.5f;
        c = ofColor(b.r, b.g, b.b, b.a);
    });
    return c;
}
void ofSetBackgroundAuto(bool automatic) {
    withRenderer("ofSetBackgroundAuto", [&](auto& r) { r.setBackgroundAuto(automatic); });
}
void ofClear(float r, float g, float b, float a) {
    withRenderer("ofClear", [&](auto& rr) { rr.clear(r, g, b, a); });
}
void ofClear(float gray, float a) { ofClear(gray, gray, gray, a); }
void ofClear(const ofColor& c) { ofClear(c.r, c.g, c.b, c.a); }

void ofDrawRectangle(float x, float y, float w, float h) {
    // The flat form draws at z = 0.
    withRenderer("ofDrawRectangle", [&](auto& r) { r.drawRectangle(x, y, 0, w, h); });
}
void ofDrawRectangle(const ofRectangle& r) { ofDrawRectangle(r.x, r.y, r.width, r.height); }
void ofDrawRectRounded(float x, float y, float w, float h, float radius) {
    withRenderer("ofDrawRectRounded", [&](auto& r) { r.drawRectRounded(x, y, 0, w, h, radius); });
}
void ofDrawRectRounded(const ofRectangle& r, float radius) { ofDrawRectRounded(r.x, r.y, r.width, r.height, radius); }
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    withRenderer("ofDrawTriangle", [&](auto& r) { r.drawTriangle(x1, y1, 0, x2, y2, 0, x3, y3, 0); });
}
void ofDrawCircle(float x, float y, float radius) {
    withRenderer("ofDrawCircle", [&](auto& r) { r.drawCircle(x, y, 0, radius); });
}
void ofDrawLine(float x1, float y1, float x2, float y2) {
    withRenderer("ofDrawLine", [&](auto& r) { r.drawLine(x1, y1, 0, x2, y2, 0); });
}
void ofDrawLine(const glm::vec3& a, const glm::vec3& b) {
    // This overload keeps the z of both ends, unlike the two-dimensional form above it.
    withRenderer("ofDrawLine", [&](auto& r) { r.drawLine(a.x, a.y, a.z, b.x, b.y, b.z); });
}
