#include "ofMatrixStack.h"

#include <glm/gtc/matrix_transform.hpp>

void ofMatrixStack::setupScreen(int width, int height, bool rowZeroAtTop) {
    viewport_ = {0, 0, width, height};
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // glm::ortho(left, right, bottom, top): y = top lands on NDC +1, the
    // last framebuffer row.
    projection_ = rowZeroAtTop ? glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f) : glm::ortho(0.0f, w, h, 0.0f, -1.0f, 1.0f);
    modelView_ = glm::mat4(1.0f);
    stack_.clear();
}

void ofMatrixStack::pushMatrix() { stack_.push_back(modelView_); }

bool ofMatrixStack::popMatrix() {
    if (stack_.empty()) return false;
    modelView_ = stack_.back();
    stack_.pop_back();
    return true;
}

void ofMatrixStack::multMatrix(const glm::mat4& m) { modelView_ = modelView_ * m; }

void ofMatrixStack::translate(float x, float y, float z) { modelView_ = glm::translate(modelView_, glm::vec3(x, y, z)); }

void ofMatrixStack::scale(float x, float y, float z) { modelView_ = glm::scale(modelView_, glm::vec3(x, y, z)); }

void ofMatrixStack::loadIdentityMatrix() { modelView_ = glm::mat4(1.0f); }

void ofMatrixStack::pushView() { views_.push_back({viewport_, projection_, modelView_, stack_}); }

bool ofMatrixStack::popView() {
    if (views_.empty()) return false;
    View& v = views_.back();
    viewport_ = v.viewport;
    projection_ = v.projection;
    modelView_ = v.modelView;
    stack_ = std::move(v.stack);
    views_.pop_back();
    return true;
}

glm::mat4 ofMatrixStack::getCurrentMatrix(ofMatrixMode mode) const {
    switch (mode) {
        case OF_MATRIX_PROJECTION: return projection_;
        case OF_MATRIX_TEXTURE: return texture_;
        case OF_MATRIX_MODELVIEW: break;
    }
    return modelView_;
}
