// The window icon on X11: the data folder's icon.png, set through GLFW
// (which writes the window's _NET_WM_ICON).
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofImage.h"
#include "ofLog.h"
#include "platform/platform.h"

#define GLFW_INCLUDE_NONE  // GL comes through the window layer's GLEW
#include <GLFW/glfw3.h>

void setWindowIcon() {
    auto window = std::dynamic_pointer_cast<ofAppGLFWWindow>(ofGetCurrentWindow());
    if (!window || !window->getGLFWWindow()) {
        ofLogWarning() << "setWindowIcon: there is no current window";
        return;
    }
    ofImage icon;
    icon.setUseTexture(false);  // only its pixels are handed on
    if (!icon.load("icon.png")) return;  // the image has said why
    ofPixels& pixels = icon.getPixels();
    GLFWimage image;
    image.width = static_cast<int>(pixels.getWidth());
    image.height = static_cast<int>(pixels.getHeight());
    image.pixels = pixels.getData();  // RGBA, top row first, as GLFW wants it
    glfwSetWindowIcon(window->getGLFWWindow(), 1, &image);
}
