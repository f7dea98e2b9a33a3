/*
 * Keeps the model-view and projection matrices, each with its own push stack, along with the
 * viewport in surface pixels. It also records whether row 0 of the surface is its top row.
 * Transform calls act on whichever matrix the current mode selects. pushView and popView save and
 * restore all of this as one unit, and setupScreen resets it for a surface of a given size.
 */
#include "ofMatrixStack.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

// Resets both matrices, both stacks and the mode. It does not touch the saved views or the texture
// matrix.
void ofMatrixStack::setupScreen(int width, int height, bool rowZeroAtTop) {
    viewport_ = {0, 0, width, height};
    surfaceHeight_ = height;
    rowZeroAtTop_ = rowZeroAtTop;
    // glm::ortho(left, right, bottom, top): y = 0 lands on NDC -1, row 0 of
    // the surface; a window's flip then puts it on the top row.
    projection_ = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    modelView_ = glm::mat4(1.0f);
    mode_ = OF_MATRIX_MODELVIEW;
    stack_.clear();
    projectionStack_.clear();
}

// Pushes onto the stack of the current mode, so pushes and pops must pair within the same mode.
void ofMatrixStack::pushMatrix() { currentStack().push_back(current()); }

bool ofMatrixStack::popMatrix() {
    std::vector<glm::mat4>& stack = currentStack();
    // On underflow it returns false and leaves the matrix as it was.
    if (stack.empty()) return false;
    current() = stack.back();
    stack.pop_back();
    return true;
}

// Multiplies on the right, so the last transform given is the first one applied to vertices.
void ofMatrixStack::multMatrix(const glm::mat4& m) { current() = current() * m; }

void ofMatrixStack::translate(float x, float y, float z) { current() = glm::translate(current(), glm::vec3(x, y, z)); }

void ofMatrixStack::scale(float x, float y, float z) { current() = glm::scale(current(), glm::vec3(x, y, z)); }

void ofMatrixStack::loadIdentityMatrix() { current() = glm::mat4(1.0f); }

void ofMatrixStack::loadMatrix(const glm::mat4& m) { current() = m; }

void ofMatrixStack::pushView() {
    // Copies both stacks, so pushes made after this call cannot change the saved view.
    views_.push_back({viewport_, mode_, projection_, modelView_, stack_, projectionStack_, surfaceHeight_, rowZeroAtTop_});
}

bool ofMatrixStack::popView() {
    if (views_.empty()) return false;
    View& v = views_.back();
    viewport_ = v.viewport;
    mode_ = v.mode;
    projection_ = v.projection;
    modelView_ = v.modelView;
    stack_ = std::move(v.stack);
    projectionStack_ = std::move(v.projectionStack);
    surfaceHeight_ = v.surfaceHeight;
    rowZeroAtTop_ = v.rowZeroAtTop;
    views_.pop_back();
    return true;
}

void ofMatrixStack::setViewport(float x, float y, float width, float height, bool vflip) {
    // Rounded to whole pixels as GL takes them; the far edges are rounded
    // rather than the sizes, so adjacent viewports share their edge.
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    // Example: x 10.4 and width 10.4 give left 10, right lround(20.8) = 21, so w = 11. A viewport
    // starting at x 20.8 then begins at 21, the same edge.
    const int w = static_cast<int>(std::lround(x + width)) - left;
    const int h = static_cast<int>(std::lround(y + height)) - top;
    const bool fromTop = vflip && !rowZeroAtTop_;
    // When vflip is set on a surface whose row 0 is at the bottom, a top-measured y is converted.
    // For example, surface height 600, top 10 and h 100 give y 490.
    viewport_ = {left, fromTop ? surfaceHeight_ - top - h : top, w, h};
}

// Converts the stored y back to a measure from the top, the reverse of the conversion in
// setViewport.
ofMatrixStack::Viewport ofMatrixStack::getViewportFromTop() const {
    Viewport v = viewport_;
    if (!rowZeroAtTop_) v.y = surfaceHeight_ - viewport_.y - viewport_.height;
    return v;
}

glm::mat4 ofMatrixStack::getProjectionMatrix() const {
    // On a bottom-origin surface, the y axis is negated in clip space so that y = 0 lands on the
    // top row.
    if (rowZeroAtTop_) return projection_;
    glm::mat4 flip(1.0f);
    flip[1][1] = -1.0f;
    return flip * projection_;
}

glm::mat4 ofMatrixStack::getCurrentMatrix(ofMatrixMode mode) const {
    switch (mode) {
        case OF_MATRIX_PROJECTION: return projection_;
        // The texture matrix is not reset by setupScreen.
        case OF_MATRIX_TEXTURE: return texture_;
        case OF_MATRIX_MODELVIEW: break;
    }
    return modelView_;
}
