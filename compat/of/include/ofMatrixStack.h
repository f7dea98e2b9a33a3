// ofMatrixStack: the model-view and projection matrices of one renderer.
//
// Provides:
//   ofMatrixMode (OF_MATRIX_MODELVIEW, OF_MATRIX_PROJECTION, OF_MATRIX_TEXTURE)
//   ofMatrixStack: 2D screen set-up, push/pop of the model-view matrix,
//     multiply, translate, scale, load identity, push/pop of the whole view
//     (viewport, projection and model view) for drawing into framebuffers
// Leaves out: cameras, perspective set-ups, rotations, the texture matrix
//   stack (the texture matrix is always the identity), orientation modes.
//
// The screen is 2D: origin at the top-left corner, y pointing down, one unit
// per pixel, z from -1 to 1 (orthographic). A window shows row 0 of its
// framebuffer at the bottom, so its projection flips y; a framebuffer object
// is set up with y = 0 in its memory row 0, which keeps its texture in the
// same row order as an uploaded image and lets readToPixels return the top
// row first.
//
// Transforms multiply on the right, as in openFrameworks: after
// translate(t) then scale(s), a vertex v is drawn at t + s * v.
// Most code uses the free functions of ofGraphics.h instead of this class.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

enum ofMatrixMode { OF_MATRIX_MODELVIEW, OF_MATRIX_PROJECTION, OF_MATRIX_TEXTURE };

class ofMatrixStack {
public:
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Viewport (0, 0, width, height), orthographic projection, identity model
    // view; the model-view stack is emptied. rowZeroAtTop: see above (true for
    // framebuffer objects, false for windows).
    void setupScreen(int width, int height, bool rowZeroAtTop);

    void pushMatrix();
    // False (and nothing changes) when there is nothing to pop.
    bool popMatrix();
    void multMatrix(const glm::mat4& m);
    void translate(float x, float y, float z = 0);
    void scale(float x, float y, float z = 1);
    void loadIdentityMatrix();

    // Saves viewport, projection, model view and the model-view stack;
    // popView restores them. False when there is nothing to pop.
    void pushView();
    bool popView();

    const glm::mat4& getModelViewMatrix() const { return modelView_; }
    const glm::mat4& getProjectionMatrix() const { return projection_; }
    const glm::mat4& getTextureMatrix() const { return texture_; }
    glm::mat4 getModelViewProjectionMatrix() const { return projection_ * modelView_; }
    glm::mat4 getCurrentMatrix(ofMatrixMode mode) const;
    const Viewport& getViewport() const { return viewport_; }
    size_t getModelViewDepth() const { return stack_.size(); }

private:
    struct View {
        Viewport viewport;
        glm::mat4 projection;
        glm::mat4 modelView;
        std::vector<glm::mat4> stack;
    };
    Viewport viewport_;
    glm::mat4 projection_{1.0f};
    glm::mat4 modelView_{1.0f};
    glm::mat4 texture_{1.0f};
    std::vector<glm::mat4> stack_;
    std::vector<View> views_;
};
