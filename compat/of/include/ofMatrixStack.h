// ofMatrixStack: the model-view and projection matrices of one renderer.
//
// Provides:
//   ofMatrixMode (OF_MATRIX_MODELVIEW, OF_MATRIX_PROJECTION, OF_MATRIX_TEXTURE)
//   ofMatrixStack: 2D screen set-up; a current matrix mode; push/pop,
//     multiply, translate, scale, load and load identity of the matrix of
//     that mode; push/pop of the whole view (viewport, projection and model
//     view); viewports in surface coordinates (origin at the top left)
// Leaves out: cameras, perspective set-ups, rotations, the texture matrix
//   stack (the texture matrix is always the identity and OF_MATRIX_TEXTURE
//   acts on the model view), orientation modes other than the vertical flip.
//
// The screen is 2D: origin at the top-left corner, y pointing down, one unit
// per pixel, z from -1 to 1 (orthographic). A window shows row 0 of its
// framebuffer at the bottom, so a window's surface is vertically flipped: the
// projection that reaches the shaders is the loaded one with y negated
// (openFrameworks' "vFlip"); getProjectionMatrix() gives that one and
// getCurrentMatrix(OF_MATRIX_PROJECTION) the one loaded. A framebuffer object
// is set up with y = 0 in its memory row 0 and no flip, which keeps its
// texture in the same row order as an uploaded image and lets readToPixels
// return the top row first. Either way a projection loaded as
// glm::ortho(left, right, bottom = top edge, top = bottom edge) shows `left,
// bottom` at the top-left corner of the viewport with y growing downwards.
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
    // In GL's terms: pixels of the surface from its row 0.
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Viewport (0, 0, width, height), orthographic projection, identity model
    // view, mode OF_MATRIX_MODELVIEW; both matrix stacks are emptied.
    // rowZeroAtTop: see above (true for framebuffer objects, false for
    // windows).
    void setupScreen(int width, int height, bool rowZeroAtTop);

    // The matrix that the calls below act on.
    void matrixMode(ofMatrixMode mode) { mode_ = mode; }
    ofMatrixMode getCurrentMatrixMode() const { return mode_; }
    void pushMatrix();
    // False (and nothing changes) when there is nothing to pop.
    bool popMatrix();
    void multMatrix(const glm::mat4& m);
    void translate(float x, float y, float z = 0);
    void scale(float x, float y, float z = 1);
    void loadIdentityMatrix();
    void loadMatrix(const glm::mat4& m);

    // Saves viewport, mode, both matrices and their stacks, and the
    // surface's orientation; popView restores them. False when there is
    // nothing to pop.
    void pushView();
    bool popView();

    // A viewport given with the origin at the top left of the surface (the
    // surface's own rows when vflip is false), turned into GL's terms.
    void setViewport(float x, float y, float width, float height, bool vflip);
    const Viewport& getViewport() const { return viewport_; }
    // The viewport with its y measured from the top of the surface.
    Viewport getViewportFromTop() const;
    int getSurfaceHeight() const { return surfaceHeight_; }
    bool isVFlipped() const { return !rowZeroAtTop_; }

    const glm::mat4& getModelViewMatrix() const { return modelView_; }
    // The projection as the shaders get it (see above).
    glm::mat4 getProjectionMatrix() const;
    const glm::mat4& getTextureMatrix() const { return texture_; }
    glm::mat4 getModelViewProjectionMatrix() const { return getProjectionMatrix() * modelView_; }
    // As loaded, for OF_MATRIX_PROJECTION.
    glm::mat4 getCurrentMatrix(ofMatrixMode mode) const;
    size_t getModelViewDepth() const { return stack_.size(); }

private:
    glm::mat4& current() { return mode_ == OF_MATRIX_PROJECTION ? projection_ : modelView_; }
    std::vector<glm::mat4>& currentStack() { return mode_ == OF_MATRIX_PROJECTION ? projectionStack_ : stack_; }

    struct View {
        Viewport viewport;
        ofMatrixMode mode;
        glm::mat4 projection;
        glm::mat4 modelView;
        std::vector<glm::mat4> stack, projectionStack;
        int surfaceHeight;
        bool rowZeroAtTop;
    };
    Viewport viewport_;
    ofMatrixMode mode_ = OF_MATRIX_MODELVIEW;
    glm::mat4 projection_{1.0f};
    glm::mat4 modelView_{1.0f};
    glm::mat4 texture_{1.0f};
    std::vector<glm::mat4> stack_, projectionStack_;
    int surfaceHeight_ = 0;
    bool rowZeroAtTop_ = true;
    std::vector<View> views_;
};
