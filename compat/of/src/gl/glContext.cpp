#include "glContext.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ofGLUtils.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ofLog.h"

namespace ofgl {
namespace {

struct Registry {
    bool initialised = false;
    bool atExitRegistered = false;
    bool glewReady = false;
    bool quiet = false;
    std::string errors;
    int lastError = 0;        // GLFW's code of the last error
    std::string initFailure;  // see displayProblem
    ContextId nextContext = 1;
    GroupId nextGroup = 1;
    std::vector<std::unique_ptr<Context>> contexts;
    Context* cached = nullptr;  // last context found current
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every static that may release GL objects
    return *r;
}

void onGLFWError(int code, const char* description) {
    Registry& r = registry();
    r.lastError = code;
    if (!r.errors.empty()) r.errors += "; ";
    r.errors += description ? description : "unknown error";
    if (!r.quiet) ofLogError("GLFW") << "error 0x" << std::hex << code << ": " << (description ? description : "");
}

// What stopped glfwInit, from its error: on X11 almost always no display to
// talk to, which is the user's set-up, not the graphics driver.
std::string describeInitFailure(int code, const std::string& errors) {
    const char* display = std::getenv("DISPLAY");
    if (code == GLFW_PLATFORM_ERROR) {
        if (!display || !*display) return "DISPLAY is not set";
        if (errors.find("Failed to open display") != std::string::npos)
            return "cannot open the X display \"" + std::string(display) + "\"";
    }
    return "cannot initialise GLFW: " + errors;
}

void closeWindowsAtExit() {
    Registry& r = registry();
    if (!r.initialised) return;
    // Close newest first so that windows sharing with an older one go before it.
    while (!r.contexts.empty()) {
        Context* c = r.contexts.back().get();
        if (c->closeAtExit) {
            auto close = std::move(c->closeAtExit);
            close();  // ends in destroyContext
        }
        if (!r.contexts.empty() && r.contexts.back().get() == c) destroyContext(c);
    }
    writeXErrorCounts();
    // GLFW itself is left to the end of the process: glfwTerminate would
    // unload the GL driver, whose last few allocations then look like leaks
    // of an unknown module to the leak checker, and there is no video mode
    // or gamma ramp of ours to restore.
}

void runPending(Context* c) {
    // A deleter never adds to the list, but move it out all the same so that
    // the list is empty even if one throws.
    auto pending = std::move(c->pending);
    c->pending.clear();
    for (auto& del : pending) del();
}

}  // namespace

bool initGLFW() {
    Registry& r = registry();
    if (r.initialised) return true;
    glfwSetErrorCallback(onGLFWError);
    if (!glfwInit()) {
        const std::string errors = takeGLFWErrors();
        r.initFailure = describeInitFailure(r.lastError, errors);
        ofLogError("ofAppGLFWWindow") << "cannot initialise GLFW: " << errors;
        return false;
    }
    r.initialised = true;
    keepXErrorHandler();
    r.initFailure.clear();
    installImageTextureHook();
    if (!r.atExitRegistered) {
        std::atexit(closeWindowsAtExit);
        r.atExitRegistered = true;
    }
    return true;
}

bool glfwReady() { return registry().initialised; }

std::string displayProblem() {
    const Registry& r = registry();
    return r.initialised ? std::string() : r.initFailure;
}

std::string takeGLFWErrors() {
    std::string out;
    std::swap(out, registry().errors);
    return out;
}

void setQuietGLFWErrors(bool quiet) { registry().quiet = quiet; }

bool initGLEW() {
    Registry& r = registry();
    if (r.glewReady) return true;
    // Core profiles have no extension string; without this GLEW skips every
    // entry point newer than GL 1.1.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    // glewInit asks for GL_EXTENSIONS the legacy way, which a core profile
    // answers with GL_INVALID_ENUM.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (err != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "cannot load the OpenGL entry points: "
                                       << reinterpret_cast<const char*>(glewGetErrorString(err));
        return false;
    }
    r.glewReady = true;
    return true;
}

Context* createContext(GLFWwindow* window, GroupId shareGroup) {
    Registry& r = registry();
    auto c = std::make_unique<Context>();
    c->id = r.nextContext++;
    c->group = shareGroup ? shareGroup : r.nextGroup++;
    c->window = window;
    r.contexts.push_back(std::move(c));
    return r.contexts.back().get();
}

void destroyContext(Context* context) {
    Registry& r = registry();
    if (!context) return;
    makeCurrent(context);  // runs what waited for it
    if (r.cached == context) r.cached = nullptr;
    r.contexts.erase(std::remove_if(r.contexts.begin(), r.contexts.end(),
                                    [context](const std::unique_ptr<Context>& c) { return c.get() == context; }),
                     r.contexts.end());
}

void makeCurrent(Context* context) {
    Registry& r = registry();
    if (!r.initialised) return;
    glfwMakeContextCurrent(context ? context->window : nullptr);
    r.cached = context;
    if (context) runPending(context);
}

Context* current() {
    Registry& r = registry();
    if (!r.initialised) return nullptr;
    GLFWwindow* w = glfwGetCurrentContext();
    if (!w) return nullptr;
    if (r.cached && r.cached->window == w) return r.cached;
    for (auto& c : r.contexts) {
        if (c->window == w) {
            r.cached = c.get();
            return r.cached;
        }
    }
    return nullptr;
}

Context* find(ContextId id) {
    for (auto& c : registry().contexts)
        if (c->id == id) return c.get();
    return nullptr;
}

size_t contextCount() { return registry().contexts.size(); }

void releaseInContext(ContextId id, std::function<void()> deleter) {
    Registry& r = registry();
    if (!r.initialised) return;
    if (id == 0) {
        // Made while some foreign context was current: the best we can do is
        // that context, if it still is.
        if (glfwGetCurrentContext() && !current()) deleter();
        return;
    }
    Context* cur = current();
    if (cur && cur->id == id) {
        deleter();
        return;
    }
    if (Context* owner = find(id)) owner->pending.push_back(std::move(deleter));
}

void releaseInGroup(GroupId group, std::function<void()> deleter) {
    Registry& r = registry();
    if (!r.initialised) return;
    if (group == 0) {
        if (glfwGetCurrentContext() && !current()) deleter();
        return;
    }
    Context* cur = current();
    if (cur && cur->group == group) {
        deleter();
        return;
    }
    for (auto& c : r.contexts) {
        if (c->group == group) {
            c->pending.push_back(std::move(deleter));
            return;
        }
    }
}

bool anyContextCurrent() { return registry().initialised && glfwGetCurrentContext() && initGLEW(); }

bool requireContext(const char* who) {
    if (initGLFW() && glfwGetCurrentContext() && initGLEW()) return true;
    ofLogError("ofGLProgrammableRenderer") << who << ": no OpenGL context is current (create a window first)";
    return false;
}

ofGLProgrammableRenderer* requireRenderer(const char* who) {
    Context* c = current();
    if (c && c->renderer) return c->renderer;
    ofLogError("ofGLProgrammableRenderer") << who << ": no window is current (create one with ofCreateWindow)";
    return nullptr;
}

unsigned bindTextureToUnit(unsigned unit, unsigned texture) {
    GLint active = GL_TEXTURE0, previous = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(static_cast<GLenum>(active));
    return static_cast<GLuint>(previous);
}

}  // namespace ofgl
