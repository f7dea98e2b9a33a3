/*
 * Wraps one GLFW window and its GL context: setup creates a core-profile context of at least 3.2,
 * registers it with ofgl (joining the share group of shareContextWith), installs the GLFW
 * callbacks and builds a programmable renderer. The callbacks never call listeners directly. They
 * turn GLFW input into QueuedEvent records on a single process-wide queue, and takeQueuedEvents
 * hands that queue out so each event can go back through its window's deliver. keysDown_ and
 * buttonsDown_ hold what was delivered as pressed, so each release matches its press;
 * discardInputMadeMeanwhile polls with swallowing callbacks to drop input made in between without
 * leaving anything held. close takes the window out of the open list and the queue, then frees its
 * GL objects with its own context current.
 */
#include "ofAppGLFWWindow.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofGLUtils.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ofLog.h"

namespace {

// One queue for every window, in arrival order; each entry names its window. Allocated once and
// never deleted, so it has no destructor to run at exit and stays usable by a late close.
std::vector<ofAppGLFWWindow::QueuedEvent>& queue() {
    static auto* q = new std::vector<ofAppGLFWWindow::QueuedEvent>;
    return *q;
}

// Null for a GLFW window whose user pointer was never set; every callback returns early on that.
ofAppGLFWWindow* owner(GLFWwindow* w) { return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w)); }

// Every window between setup and close, and the thread that makes them: the
// only one that may poll GLFW.
std::vector<ofAppGLFWWindow*>& openWindows() {
    static auto* windows = new std::vector<ofAppGLFWWindow*>;
    return *windows;
}
// Set by the first window to open while none is open; discardInputMadeMeanwhile polls only from
// this thread.
std::thread::id windowThread;

// While discardInputMadeMeanwhile polls: the input callbacks that each
// window had (its own, or a binding's that chains to its own).
struct Chain {
    GLFWwindow* window = nullptr;
    GLFWkeyfun key = nullptr;
    GLFWcharfun character = nullptr;
    GLFWmousebuttonfun button = nullptr;
    GLFWscrollfun scroll = nullptr;
    GLFWdropfun drop = nullptr;
};
// Non-empty only while discardInputMadeMeanwhile is polling, which is also how it detects being
// entered again.
std::vector<Chain>& chains() {
    static auto* c = new std::vector<Chain>;
    return *c;
}
// Linear search; null for a window that was not open when the poll began.
const Chain* chainOf(GLFWwindow* w) {
    for (const Chain& c : chains())
        if (c.window == w) return &c;
    return nullptr;
}


// Maps each GLFW modifier bit to its OF counterpart; any other bits in mods are dropped.
int modifiers(int mods) {
    int m = 0;
    if (mods & GLFW_MOD_SHIFT) m |= OF_KEY_SHIFT;
    if (mods & GLFW_MOD_CONTROL) m |= OF_KEY_CONTROL;
    if (mods & GLFW_MOD_ALT) m |= OF_KEY_ALT;
    if (mods & GLFW_MOD_SUPER) m |= OF_KEY_SUPER;
    return m;
}

// The OF code of a key without a character; 0 for the others.
int specialKey(int key) {
    // Relies on F1..F12 being consecutive in both sets of codes: GLFW_KEY_F5 gives OF_KEY_F1 + 4.
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
    switch (key) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        // The main Enter key and the keypad Enter both report as return.
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
        case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
        case GLFW_KEY_HOME: return OF_KEY_HOME;
        case GLFW_KEY_END: return OF_KEY_END;
        case GLFW_KEY_INSERT: return OF_KEY_INSERT;
        case GLFW_KEY_LEFT_SHIFT: return OF_KEY_LEFT_SHIFT;
        case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_RIGHT_SHIFT;
        case GLFW_KEY_LEFT_CONTROL: return OF_KEY_LEFT_CONTROL;
        case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_RIGHT_CONTROL;
        case GLFW_KEY_LEFT_ALT: return OF_KEY_LEFT_ALT;
        case GLFW_KEY_RIGHT_ALT: return OF_KEY_RIGHT_ALT;
        case GLFW_KEY_LEFT_SUPER: return OF_KEY_LEFT_SUPER;
        case GLFW_KEY_RIGHT_SUPER: return OF_KEY_RIGHT_SUPER;
        default: return 0;
    }
}

// First code point of UTF-8 text, if the text is exactly one character.
std::uint32_t singleCodepoint(const char* text) {
    // Null or empty text gives 0, as does any malformed or multi-character text.
    if (!text || !*text) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::uint32_t cp = 0;
    int extra = 0;
    // The lead byte gives the sequence length and its payload bits: for C3 A9, cp starts at 0x03,
    // then becomes (0x03 << 6) | 0x29 = 0xE9.
    if (s[0] < 0x80) {
        cp = s[0];
    } else if ((s[0] & 0xE0) == 0xC0) {
        cp = s[0] & 0x1F;
        extra = 1;
    } else if ((s[0] & 0xF0) == 0xE0) {
        cp = s[0] & 0x0F;
        extra = 2;
    } else if ((s[0] & 0xF8) == 0xF0) {
        cp = s[0] & 0x07;
        extra = 3;
    } else {
        return 0;
    }
    for (int i = 1; i <= extra; ++i) {
        // A terminating zero fails this test too, so a truncated sequence returns 0 without
        // reading past the end.
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Anything after the one character rejects the text: "ab" gives 0.
    return s[extra + 1] == 0 ? cp : 0;
}

// The key a press reports before (or without) its character: the special
// code, else the character the layout puts on the key, else its ASCII name.
int keyWithoutChar(int key, int scancode, int mods) {
    // Order matters: special keys first, then the layout's name for the key, then the GLFW code.
    if (int special = specialKey(key)) return special;
    std::uint32_t cp = singleCodepoint(glfwGetKeyName(key, scancode));
    // GLFW's printable key codes from space to grave accent equal their ASCII codes, so the A key
    // (65) still yields 'A' when the layout names nothing.
    if (cp == 0 && key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) cp = static_cast<std::uint32_t>(key);
    // ASCII is cased by Shift (layout name "a" with Shift gives 'A'); other code points pass
    // unchanged.
    if (cp < 128) {
        const int c = static_cast<int>(cp);
        return (mods & GLFW_MOD_SHIFT) ? std::toupper(c) : std::tolower(c);
    }
    return static_cast<int>(cp);
}

// Only right and middle are remapped; left and any extra buttons keep GLFW's number.
int ofButton(int glfwButton) {
    switch (glfwButton) {
        case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
        case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
        default: return glfwButton;
    }
}

}  // namespace

ofAppGLFWWindow::ofAppGLFWWindow() = default;

ofAppGLFWWindow::~ofAppGLFWWindow() { close(); }

// Returns false if already set up, if GLFW cannot start, on a non-positive size, when creation
// fails, or when the context offers less than 3.2. The later failures restore whichever context
// was current before.
bool ofAppGLFWWindow::setup(const ofGLFWWindowSettings& s) {
    if (window_) {
        ofLogError("ofAppGLFWWindow") << "setup called twice";
        return false;
    }
    if (!ofgl::initGLFW()) return false;
    const std::string name = "window \"" + s.title + "\"";

    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* monitor = nullptr;
    // An out-of-range index falls back to the first monitor with a warning; with no monitors at
    // all, monitor stays null without one.
    if (s.monitor >= 0 && s.monitor < count) {
        monitor = monitors[s.monitor];
    } else if (count > 0) {
        ofLogWarning("ofAppGLFWWindow") << name << ": there is no monitor " << s.monitor << ", using the first";
        monitor = monitors[0];
    }
    if (s.multiMonitorFullScreen)
        ofLogWarning("ofAppGLFWWindow") << name << ": full screen over several monitors is not supported";

    int width = s.getWidth();
    int height = s.getHeight();
    int x = static_cast<int>(s.getPosition().x);
    int y = static_cast<int>(s.getPosition().y);
    bool place = s.isPositionSet();
    bool decorated = s.decorated;
    mode_ = s.windowMode;
    // Full screen here is an undecorated window the size of the monitor's current mode, placed at
    // the monitor's origin; glfwCreateWindow is still given no monitor. Without a video mode it
    // opens as a plain window.
    if (mode_ == OF_FULLSCREEN) {
        const GLFWvidmode* vm = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (vm) {
            width = vm->width;
            height = vm->height;
            glfwGetMonitorPos(monitor, &x, &y);
            place = true;
            decorated = false;
        } else {
            ofLogWarning("ofAppGLFWWindow") << name << ": no monitor for full screen, opening a window instead";
            mode_ = OF_WINDOW;
        }
    }
    // Checked after the full-screen override, so the monitor's size is what gets tested.
    if (width <= 0 || height <= 0) {
        ofLogWarning("ofAppGLFWWindow") << "cannot create " << name << ": size " << width << "x" << height;
        return false;
    }

    GLFWwindow* share = nullptr;
    ofgl::GroupId group = 0;
    // Copying the other window's group puts the new context in the same share group; with no
    // window to share, group stays 0 and createContext starts a new group.
    if (s.shareContextWith) {
        auto other = std::dynamic_pointer_cast<ofAppGLFWWindow>(s.shareContextWith);
        if (other && other->window_) {
            share = other->window_;
            group = other->context_->group;
        } else {
            ofLogWarning("ofAppGLFWWindow") << name << ": the window to share with is closed; sharing nothing";
        }
    }

    glfwDefaultWindowHints();
    // Requests below 3.2 are raised to 3.2 for the core profile: 2.1 asks for 3.2, while 4.1 is
    // asked for as is.
    const bool below32 = s.glVersionMajor < 3 || (s.glVersionMajor == 3 && s.glVersionMinor < 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, below32 ? 3 : s.glVersionMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, below32 ? 2 : s.glVersionMinor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, std::max(0, s.numSamples));
    glfwWindowHint(GLFW_DOUBLEBUFFER, s.doubleBuffering ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, s.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, s.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, s.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, s.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, s.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, s.stencilBits);
    glfwWindowHint(GLFW_STEREO, s.stereo ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, decorated ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, s.resizable ? GLFW_TRUE : GLFW_FALSE);
    // Kept hidden until it has been placed and iconified, so it never appears at a default spot
    // first.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once placed

    // Errors from the first attempt are collected, not logged, so they can be folded into the
    // warning; the take just before drops any older ones.
    ofgl::setQuietGLFWErrors(true);
    ofgl::takeGLFWErrors();
    // Put back on every failure path, so the caller's context stays current.
    GLFWwindow* previous = glfwGetCurrentContext();
    window_ = glfwCreateWindow(width, height, s.title.c_str(), nullptr, share);
    // Retries without multisampling only when samples were asked for.
    if (!window_ && s.numSamples > 0) {
        ofLogWarning("ofAppGLFWWindow") << name << " with " << s.numSamples
                                        << " samples cannot be created (" << ofgl::takeGLFWErrors()
                                        << "); trying without multisampling";
        glfwWindowHint(GLFW_SAMPLES, 0);
        window_ = glfwCreateWindow(width, height, s.title.c_str(), nullptr, share);
    }
    ofgl::setQuietGLFWErrors(false);
    ofgl::keepXErrorHandler();  // GLFW's error grabs put Xlib's back
    if (!window_) {
        ofLogWarning("ofAppGLFWWindow") << "cannot create " << name << " (" << width << "x" << height << ", OpenGL "
                                        << (below32 ? 3 : s.glVersionMajor) << "."
                                        << (below32 ? 2 : s.glVersionMinor) << "): " << ofgl::takeGLFWErrors();
        glfwMakeContextCurrent(previous);
        return false;
    }

    // Registered and made current before initGLEW, since loading entry points needs a current
    // context; if loading fails, major stays 0 and the window is rejected below.
    context_ = ofgl::createContext(window_, group);
    ofgl::makeCurrent(context_);
    GLint major = 0, minor = 0;
    if (ofgl::initGLEW()) {
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    // Checks the version the driver actually made, not the one hinted.
    if (major < 3 || (major == 3 && minor < 2)) {
        ofLogWarning("ofAppGLFWWindow") << "cannot create " << name << ": its context offers OpenGL " << major << "."
                                        << minor << ", not 3.2";
        // destroyContext comes before glfwDestroyWindow, as its contract requires.
        ofgl::destroyContext(context_);
        glfwDestroyWindow(window_);
        window_ = nullptr;
        context_ = nullptr;
        glfwMakeContextCurrent(previous);
        return false;
    }
    monitor_ = monitor;

    // Set before the callbacks so that owner() finds this window in every one of them.
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, onKey);
    glfwSetCharCallback(window_, onChar);
    glfwSetCursorPosCallback(window_, onCursorPos);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetScrollCallback(window_, onScroll);
    glfwSetCursorEnterCallback(window_, onCursorEnter);
    glfwSetDropCallback(window_, onDrop);
    glfwSetWindowSizeCallback(window_, onWindowSize);
    glfwSetWindowCloseCallback(window_, onClose);
    if (openWindows().empty()) windowThread = std::this_thread::get_id();
    openWindows().push_back(this);

    if (place) glfwSetWindowPos(window_, x, y);
    if (s.iconified) glfwIconifyWindow(window_);
    if (s.visible) glfwShowWindow(window_);

    // Acts on the current context, which is this window's since makeCurrent above.
    glfwSwapInterval(1);
    verticalSync_ = true;
    swapInterval_ = 1;
    renderer_ = std::make_shared<ofGLProgrammableRenderer>();
    context_->renderer = renderer_.get();
    // Lets the context side close this window, which closes its GLFW window.
    context_->closeAtExit = [this] { close(); };
    // Needs this window's context current; setupScreen takes framebuffer pixels, which can differ
    // from the window size on high-density displays.
    renderer_->setup();
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window_, &fbw, &fbh);
    renderer_->setupScreen(fbw, fbh);
    return true;
}

// Does nothing after close.
void ofAppGLFWWindow::makeCurrent() {
    if (context_) ofgl::makeCurrent(context_);
}

void ofAppGLFWWindow::update() {
    if (window_) events_.notifyUpdate();
}

void ofAppGLFWWindow::draw() {
    drawWithoutSwap();
    swapBuffers();
}

void ofAppGLFWWindow::drawWithoutSwap() {
    if (!window_) return;
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window_, &fbw, &fbh);
    // The framebuffer size is read each frame, so rendering follows resizes.
    renderer_->startRender(fbw, fbh);
    events_.notifyDraw();
    // A draw listener may have closed the window.
    if (!window_) return;
    // Skipped when a draw listener closed the window, since the renderer's GL objects are gone by
    // then.
    renderer_->finishRender();
}

void ofAppGLFWWindow::swapBuffers() {
    if (window_) glfwSwapBuffers(window_);
}

double ofAppGLFWWindow::swapWithInterval(int interval) {
    if (!window_) return 0;
    // glfwSwapInterval applies to the current context, so it is called only when the interval
    // changes.
    if (interval != swapInterval_) {
        glfwSwapInterval(interval);
        swapInterval_ = interval;
    }
    const double start = glfwGetTime();
    glfwSwapBuffers(window_);
    // Seconds spent in the swap, as measured by glfwGetTime.
    return glfwGetTime() - start;
}

double ofAppGLFWWindow::refreshPeriod() const {
    const GLFWvidmode* vm = window_ && monitor_ ? glfwGetVideoMode(monitor_) : nullptr;
    // 60 Hz gives about 0.0167 s; with no window, no monitor or an unknown rate of 0, it assumes
    // 1/60.
    return vm && vm->refreshRate > 0 ? 1.0 / vm->refreshRate : 1.0 / 60;
}

// Repeat calls do nothing, because window_ is null after the first.
void ofAppGLFWWindow::close() {
    if (!window_) return;
    auto& open = openWindows();
    // Out of the open list and the queue, so neither polling nor delivery reaches this window
    // again.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    auto& q = queue();
    q.erase(std::remove_if(q.begin(), q.end(), [this](const QueuedEvent& e) { return e.window == this; }), q.end());
    // With GLFW gone, the handles are only forgotten; otherwise the renderer frees its GL objects
    // in its own context, then the context's pending deletions run before the window is destroyed.
    if (ofgl::glfwReady()) {
        ofgl::makeCurrent(context_);
        renderer_->releaseGL();
        ofgl::destroyContext(context_);
        glfwDestroyWindow(window_);
    }
    window_ = nullptr;
    context_ = nullptr;
    // Cleared so a later setup starts with nothing held, here and in the events' key and button
    // sets.
    keysDown_.clear();
    buttonsDown_.clear();
    discardedKeys_.clear();
    discardedButtons_.clear();
    haveCursor_ = false;
    events_.resetInputState();
}

// Window size in screen coordinates, not framebuffer pixels; 0 after close.
int ofAppGLFWWindow::getWidth() {
    int w = 0, h = 0;
    if (window_) glfwGetWindowSize(window_, &w, &h);
    return w;
}

int ofAppGLFWWindow::getHeight() {
    int w = 0, h = 0;
    if (window_) glfwGetWindowSize(window_, &w, &h);
    return h;
}

glm::vec2 ofAppGLFWWindow::getWindowPosition() {
    int x = 0, y = 0;
    if (window_) glfwGetWindowPos(window_, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

glm::vec2 ofAppGLFWWindow::getScreenSize() {
    // The monitor chosen at setup; (0, 0) without one.
    const GLFWvidmode* vm = window_ && monitor_ ? glfwGetVideoMode(monitor_) : nullptr;
    return vm ? glm::vec2(static_cast<float>(vm->width), static_cast<float>(vm->height)) : glm::vec2(0, 0);
}

void ofAppGLFWWindow::setWindowTitle(const std::string& title) {
    if (window_) glfwSetWindowTitle(window_, title.c_str());
}

void ofAppGLFWWindow::setWindowPosition(int x, int y) {
    if (window_) glfwSetWindowPos(window_, x, y);
}

void ofAppGLFWWindow::setWindowShape(int w, int h) {
    // Non-positive sizes are ignored.
    if (window_ && w > 0 && h > 0) glfwSetWindowSize(window_, w, h);
}

void ofAppGLFWWindow::setVerticalSync(bool enabled) {
    if (!window_) return;
    // The interval belongs to the current context: set it on ours and put
    // back whichever was current.
    verticalSync_ = enabled;
    swapInterval_ = enabled ? 1 : 0;
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(swapInterval_);
    glfwMakeContextCurrent(previous);
}

// Swapping leaves the shared queue empty and returns every window's events; events raised while
// these are delivered go into the fresh queue.
std::vector<ofAppGLFWWindow::QueuedEvent> ofAppGLFWWindow::takeQueuedEvents() {
    std::vector<QueuedEvent> out;
    out.swap(queue());
    return out;
}

void ofAppGLFWWindow::deliver(QueuedEvent& e) {
    // Events still held for a window that has since closed are dropped.
    if (!window_) return;
    switch (e.kind) {
        case QueuedEvent::Key: events_.notifyKeyEvent(e.key); break;
        case QueuedEvent::Mouse: events_.notifyMouseEvent(e.mouse); break;
        case QueuedEvent::Resize: events_.notifyWindowResized(e.resize.width, e.resize.height); break;
        case QueuedEvent::Drop: events_.notifyDragEvent(e.drop); break;
        case QueuedEvent::CloseRequest: break;  // the main loop's
    }
}

void ofAppGLFWWindow::onKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // A key pressed during discardInputMadeMeanwhile stays ignored, repeats included, until its
    // release, which ends the discard.
    if (self->discardedKeys_.count(key)) {
        if (action == GLFW_RELEASE) self->discardedKeys_.erase(key);
        return;
    }
    QueuedEvent e;
    e.window = self;
    e.kind = QueuedEvent::Key;
    e.key.keycode = key;
    e.key.scancode = scancode;
    e.key.modifiers = modifiers(mods);
    // A release reports the same key value as its press (the character, if one came), so listeners
    // can match the pair: a press giving 'A' under Shift still releases as 'A' after Shift is let
    // go.
    if (action == GLFW_RELEASE) {
        e.key.type = ofKeyEventArgs::Released;
        auto it = self->keysDown_.find(key);
        if (it != self->keysDown_.end()) {
            e.key.key = it->second;
            self->keysDown_.erase(it);
        } else {
            e.key.key = keyWithoutChar(key, scancode, mods);
        }
        // Only keys with a character get a code point on release.
        if (specialKey(key) == 0 && e.key.key > 0) e.key.codepoint = static_cast<std::uint32_t>(e.key.key);
    } else {
        e.key.type = ofKeyEventArgs::Pressed;
        e.key.isRepeat = action == GLFW_REPEAT;
        e.key.key = keyWithoutChar(key, scancode, mods);
        // A character key's press waits in the queue for onChar to replace its key with the typed
        // character.
        e.awaitsChar = specialKey(key) == 0;
        // Recorded now, so the release still matches when no character ever arrives.
        self->keysDown_[key] = e.key.key;
    }
    queue().push_back(std::move(e));
}

void ofAppGLFWWindow::onChar(GLFWwindow* w, unsigned int codepoint) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    auto& q = queue();
    // GLFW reports the character right after the key that typed it.
    if (!q.empty() && q.back().window == self && q.back().awaitsChar) {
        QueuedEvent& press = q.back();
        press.key.key = static_cast<int>(codepoint);
        press.key.codepoint = codepoint;
        press.awaitsChar = false;
        // Updated so the release reports the character too.
        self->keysDown_[press.key.keycode] = press.key.key;
        return;
    }
    // A character without a key of its own (an input method): a press and a
    // release of that character.
    QueuedEvent e;
    e.window = self;
    e.kind = QueuedEvent::Key;
    // This pair is not recorded in keysDown_ and has no GLFW key of its own.
    e.key = ofKeyEventArgs(ofKeyEventArgs::Pressed, static_cast<int>(codepoint), 0, 0, codepoint, 0);
    q.push_back(e);
    e.key.type = ofKeyEventArgs::Released;
    q.push_back(std::move(e));
}

// Expects an open window, since it may query the cursor; only the callbacks call it.
void ofAppGLFWWindow::queueMouse(ofMouseEventArgs::Type type, int button, int mods) {
    if (!haveCursor_) {
        // Nothing moved yet since the window appeared: ask where the pointer is.
        glfwGetCursorPos(window_, &cursor_.x, &cursor_.y);
        haveCursor_ = true;
    }
    QueuedEvent e;
    e.window = this;
    e.kind = QueuedEvent::Mouse;
    e.mouse = ofMouseEventArgs(type, static_cast<float>(cursor_.x), static_cast<float>(cursor_.y), button,
                               modifiers(mods));
    queue().push_back(std::move(e));
}

void ofAppGLFWWindow::onCursorPos(GLFWwindow* w, double x, double y) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // Where the event happened, not where the pointer is by now.
    self->cursor_ = {x, y};
    self->haveCursor_ = true;
    // A drag reports the most recently pressed held button, without modifiers.
    if (self->buttonsDown_.empty())
        self->queueMouse(ofMouseEventArgs::Moved, 0, 0);
    else
        self->queueMouse(ofMouseEventArgs::Dragged, self->buttonsDown_.back(), 0);
}

void ofAppGLFWWindow::onMouseButton(GLFWwindow* w, int button, int action, int mods) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    if (self->discardedButtons_.count(button)) {
        if (action == GLFW_RELEASE) self->discardedButtons_.erase(button);
        return;
    }
    const int b = ofButton(button);
    auto& down = self->buttonsDown_;
    // Removing before the push keeps each button listed once, with the latest press last; a
    // release just removes it.
    down.erase(std::remove(down.begin(), down.end(), b), down.end());
    if (action == GLFW_PRESS) down.push_back(b);
    self->queueMouse(action == GLFW_PRESS ? ofMouseEventArgs::Pressed : ofMouseEventArgs::Released, b, mods);
}

void ofAppGLFWWindow::onScroll(GLFWwindow* w, double sx, double sy) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    self->queueMouse(ofMouseEventArgs::Scrolled, 0, 0);
    // back() is the event queueMouse just pushed, which receives the scroll amounts.
    queue().back().mouse.scrollX = static_cast<float>(sx);
    queue().back().mouse.scrollY = static_cast<float>(sy);
}

void ofAppGLFWWindow::onCursorEnter(GLFWwindow* w, int entered) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    self->queueMouse(entered ? ofMouseEventArgs::Entered : ofMouseEventArgs::Exited, 0, 0);
}

void ofAppGLFWWindow::onDrop(GLFWwindow* w, int count, const char** paths) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    QueuedEvent e;
    e.window = self;
    e.kind = QueuedEvent::Drop;
    for (int i = 0; i < count; ++i) e.drop.files.emplace_back(paths[i]);
    // GLFW reports the drop point as a cursor motion just before the drop.
    if (!self->haveCursor_) glfwGetCursorPos(w, &self->cursor_.x, &self->cursor_.y);
    e.drop.position = glm::vec2(static_cast<float>(self->cursor_.x), static_cast<float>(self->cursor_.y));
    queue().push_back(std::move(e));
}

void ofAppGLFWWindow::onWindowSize(GLFWwindow* w, int width, int height) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    QueuedEvent e;
    e.window = self;
    e.kind = QueuedEvent::Resize;
    e.resize = ofResizeEventArgs(width, height);
    queue().push_back(std::move(e));
}

void ofAppGLFWWindow::onClose(GLFWwindow* w) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // The loop decides when the window goes, after exit has been notified.
    glfwSetWindowShouldClose(w, GLFW_FALSE);
    QueuedEvent e;
    e.window = self;
    e.kind = QueuedEvent::CloseRequest;
    queue().push_back(std::move(e));
}

// Polls once with swallowing key, character, button, scroll and drop callbacks on every open
// window, then puts back the ones they had, which may be another binding's that chain to ours.
// Motion, enter, resize and close still queue as usual. Does nothing without GLFW or open windows,
// off the window thread, or when entered again during its own poll.
void ofAppGLFWWindow::discardInputMadeMeanwhile() {
    if (!ofgl::glfwReady() || openWindows().empty() || std::this_thread::get_id() != windowThread) return;
    if (!chains().empty()) return;  // already polling
    for (ofAppGLFWWindow* window : openWindows()) {
        GLFWwindow* w = window->window_;
        Chain c;
        c.window = w;
        c.key = glfwSetKeyCallback(w, discardKey);
        c.character = glfwSetCharCallback(w, discardChar);
        c.button = glfwSetMouseButtonCallback(w, discardMouseButton);
        c.scroll = glfwSetScrollCallback(w, discardScroll);
        c.drop = glfwSetDropCallback(w, discardDrop);
        chains().push_back(c);
    }
    // Called before every poll, as for the main loop's polls.
    ofgl::keepXErrorHandler();
    glfwPollEvents();
    for (const Chain& c : chains()) {
        glfwSetKeyCallback(c.window, c.key);
        glfwSetCharCallback(c.window, c.character);
        glfwSetMouseButtonCallback(c.window, c.button);
        glfwSetScrollCallback(c.window, c.scroll);
        glfwSetDropCallback(c.window, c.drop);
    }
    // Emptied so the next call can poll again.
    chains().clear();
}

// A release of a key whose press was delivered goes on down the chain, so
// nothing is left held; everything else stops here. A key pressed meanwhile
// is remembered, so that its repeats and release stop here too.
void ofAppGLFWWindow::discardKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ofAppGLFWWindow* self = owner(w);
    const Chain* chain = chainOf(w);
    if (!self || !chain) return;
    // Delivered means pressed through onKey and not itself discarded. A key held before the poll
    // and released during it goes on down the chain, so onKey queues its release; a key pressed
    // during the poll goes into discardedKeys_.
    const bool delivered = self->keysDown_.count(key) && !self->discardedKeys_.count(key);
    if (action == GLFW_RELEASE) {
        if (delivered) {
            if (chain->key) chain->key(w, key, scancode, action, mods);
        } else {
            self->discardedKeys_.erase(key);
        }
    } else if (!delivered) {
        self->discardedKeys_.insert(key);
    }
}

// A delivered press already had its character, so characters typed during the poll are dropped.
void ofAppGLFWWindow::discardChar(GLFWwindow*, unsigned int) {}

void ofAppGLFWWindow::discardMouseButton(GLFWwindow* w, int button, int action, int mods) {
    ofAppGLFWWindow* self = owner(w);
    const Chain* chain = chainOf(w);
    if (!self || !chain) return;
    const auto& down = self->buttonsDown_;
    // buttonsDown_ holds OF button numbers and discardedButtons_ GLFW ones, hence ofButton here
    // and the raw button below.
    const bool delivered = std::find(down.begin(), down.end(), ofButton(button)) != down.end() &&
                           !self->discardedButtons_.count(button);
    if (action == GLFW_RELEASE) {
        if (delivered) {
            if (chain->button) chain->button(w, button, action, mods);
        } else {
            self->discardedButtons_.erase(button);
        }
    } else if (!delivered) {
        self->discardedButtons_.insert(button);
    }
}

void ofAppGLFWWindow::discardScroll(GLFWwindow*, double, double) {}

void ofAppGLFWWindow::discardDrop(GLFWwindow*, int, const char**) {}
