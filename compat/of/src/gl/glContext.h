// The GL contexts of our windows: which one is current, which contexts share
// objects, and deleting GL objects in a context that can see them.
//
// Textures, buffers, renderbuffers and programs belong to a share group (the
// contexts created with shareContextWith); framebuffers and vertex arrays
// belong to one context. An object destroyed while another context is
// current is deleted when a context that owns it is next made current, or
// never if every such context is gone (the driver freed it with the context).
// Internal to compat/of; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GLFWwindow;
class ofGLProgrammableRenderer;

namespace ofgl {

using ContextId = std::uint64_t;  // never reused within a run
using GroupId = std::uint64_t;    // 0: not one of ours (or no context at all)

struct Context {
    ContextId id = 0;
    GroupId group = 0;
    GLFWwindow* window = nullptr;
    ofGLProgrammableRenderer* renderer = nullptr;  // the window's, not owned
    std::function<void()> closeAtExit;             // closes the owning window
    std::vector<std::function<void()>> pending;    // deletions waiting for this context
};

// Idempotent; also arranges for the remaining windows to be closed at
// process exit.
bool initGLFW();
bool glfwReady();
// Why the last initGLFW failed, in the user's terms ("DISPLAY is not set",
// "cannot open the X display \":7\"", else what GLFW said); empty once GLFW
// is up or before it was tried.
std::string displayProblem();

// Errors GLFW reported since the last call, joined; clears them. While
// `quiet` is set, errors are only collected, not logged.
std::string takeGLFWErrors();
void setQuietGLFWErrors(bool quiet);

// Puts back the X error handler that logs protocol errors instead of ending
// the program (a drag source whose window is gone makes GLFW's answers to it
// fail): warnings for other clients' resources, errors for our own, a line
// per kind and a count every few seconds (xErrors_x11.cpp). GLFW before
// 3.3.8 restores Xlib's exiting handler after its own error grabs, so this
// is called before every poll and after window creation and glfwInit; it
// also writes the counts whose interval is over. Cheap; a no-op without X.
void keepXErrorHandler();
// Writes every count of X errors still waiting, and starts afresh: the next
// error of any kind is written at once. At exit.
void writeXErrorCounts();

// Loads the GL entry points once, with the first context current.
bool initGLEW();

// Some GL context is current (ours or not) and the entry points are loaded;
// no message otherwise.
bool anyContextCurrent();

// The largest width and height of a texture (GL_MAX_TEXTURE_SIZE), or 0 while
// no context was current yet. Pictures larger than this are refused before
// they are decoded, images (ofImage) and videos (ofVideoPlayer) alike.
int largestTextureSide();

// Lets images upload their textures when they load (ofImageGL.cpp).
void installImageTextureHook();

// Registers a freshly created window's context; shareGroup 0 starts a new
// group. The returned pointer stays valid until destroyContext.
Context* createContext(GLFWwindow* window, GroupId shareGroup);
// Makes the context current, runs its pending deletions and forgets it. The
// caller then destroys the GLFW window.
void destroyContext(Context* context);

// Makes the context current (null: none) and runs its pending deletions.
void makeCurrent(Context* context);
// Our context that is current on this thread, or null (none, or a context
// that some other code created).
Context* current();
Context* find(ContextId id);
size_t contextCount();

// Deletes now if possible, else later, else never (see above).
void releaseInContext(ContextId id, std::function<void()> deleter);
void releaseInGroup(GroupId group, std::function<void()> deleter);

// Binds `texture` to the 2D target of `unit` (GL_TEXTURE0 + n), leaving the
// active unit as it was; returns what that unit had bound, to put back.
unsigned bindTextureToUnit(unsigned unit, unsigned texture);

// True when some GL context is current (ours or not) and the entry points
// are loaded; otherwise logs an error naming `who` and returns false.
bool requireContext(const char* who);
// The renderer of the window whose context is current; otherwise logs an
// error naming `who` and returns null.
ofGLProgrammableRenderer* requireRenderer(const char* who);

inline ContextId currentId() {
    Context* c = current();
    return c ? c->id : 0;
}
inline GroupId currentGroup() {
    Context* c = current();
    return c ? c->group : 0;
}

}  // namespace ofgl
