/*
 * Runs every open window and its app from one loop. Each window lives in an Entry with its app and
 * the listeners that connect the window's events to that app. Each pass updates and draws every
 * window, swaps the GLFW ones back to back through a SwapPacer, then polls GLFW and delivers the
 * queued input. A close request goes to the closeRequested listeners, then fires exit and flags
 * the window; the next pass drops the flagged window. The current window is held weakly and its
 * context is made current whenever it is chosen. The of* free functions at the end reach this
 * through the single ofGetMainLoop instance.
 */
#include "ofMainLoop.h"

#include <algorithm>

#include "SwapPacer.h"
#include "glContext.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGLProgrammableRenderer.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ofLog.h"

// A single pacer lives as long as the loop, so its knowledge of how the driver waits carries over
// from pass to pass.
ofMainLoop::ofMainLoop() : pacer_(std::make_unique<ofgl::SwapPacer>()) {}
ofMainLoop::~ofMainLoop() = default;

std::shared_ptr<ofAppBaseWindow> ofMainLoop::createWindow(const ofGLFWWindowSettings& settings) {
    // Remembered because a failed setup returns without adding the window. The earlier window is
    // then made current again, together with its context.
    auto previous = getCurrentWindow();
    auto window = std::make_shared<ofAppGLFWWindow>();
    if (!window->setup(settings)) {
        if (previous) setCurrentWindow(previous);
        return nullptr;
    }
    addWindow(window);
    setCurrentWindow(window);
    return window;
}

void ofMainLoop::addWindow(const std::shared_ptr<ofAppBaseWindow>& window) {
    // Null and already-listed windows are ignored, so run may be handed a window that createWindow
    // has already added.
    if (!window || find(window.get())) return;
    auto entry = std::make_unique<Entry>();
    entry->window = window;
    entries_.push_back(std::move(entry));
}

void ofMainLoop::run(const std::shared_ptr<ofAppBaseWindow>& window, std::shared_ptr<ofBaseApp> app) {
    if (!window || window->isClosed()) {
        ofLogError("ofMainLoop") << "ofRunApp without a window: the app is not run";
        return;
    }
    if (!app) {
        ofLogError("ofMainLoop") << "ofRunApp without an app";
        return;
    }
    addWindow(window);
    // Cannot be null here: the window was checked above and addWindow has just ensured its entry.
    Entry* entry = find(window.get());
    entry->app = app;
    // Listeners left by an earlier run on this window are removed first, so a second app replaces
    // the first instead of both receiving events.
    entry->listeners.unsubscribeAll();

    // The lambdas capture a raw pointer. entry->app keeps the app alive, and drop unsubscribes
    // these listeners before it releases the app.
    ofBaseApp* a = app.get();
    ofCoreEvents& e = window->events();
    // Each listener is registered at the app's event priority.
    const int prio = OF_EVENT_ORDER_APP;
    auto& l = entry->listeners;
    l.push(e.setup.newListener([a](ofEventArgs& args) { a->setup(args); }, prio));
    l.push(e.update.newListener([a](ofEventArgs& args) { a->update(args); }, prio));
    l.push(e.draw.newListener([a](ofEventArgs& args) { a->draw(args); }, prio));
    l.push(e.exit.newListener([a](ofEventArgs& args) { a->exit(args); }, prio));
    l.push(e.windowResized.newListener([a](ofResizeEventArgs& args) { a->windowResized(args); }, prio));
    l.push(e.keyPressed.newListener([a](ofKeyEventArgs& args) { a->keyPressed(args); }, prio));
    l.push(e.keyReleased.newListener([a](ofKeyEventArgs& args) { a->keyReleased(args); }, prio));
    l.push(e.mouseMoved.newListener([a](ofMouseEventArgs& args) { a->mouseMoved(args); }, prio));
    l.push(e.mouseDragged.newListener([a](ofMouseEventArgs& args) { a->mouseDragged(args); }, prio));
    l.push(e.mousePressed.newListener([a](ofMouseEventArgs& args) { a->mousePressed(args); }, prio));
    l.push(e.mouseReleased.newListener([a](ofMouseEventArgs& args) { a->mouseReleased(args); }, prio));
    l.push(e.mouseScrolled.newListener([a](ofMouseEventArgs& args) { a->mouseScrolled(args); }, prio));
    l.push(e.mouseEntered.newListener([a](ofMouseEventArgs& args) { a->mouseEntered(args); }, prio));
    l.push(e.mouseExited.newListener([a](ofMouseEventArgs& args) { a->mouseExited(args); }, prio));
    l.push(e.fileDragEvent.newListener([a](ofDragInfo& args) { a->dragged(args); }, prio));

    setCurrentWindow(window);
    // Setup is fired at once, with this window current, rather than on the first loop pass.
    window->events().notifySetup();
}

// Returns only once every entry has been dropped. Entries are dropped only in loopOnce, after a
// window is flagged to close or is closed.
int ofMainLoop::loop() {
    while (!entries_.empty()) loopOnce();
    return 0;
}

void ofMainLoop::loopOnce() {
    // Windows added meanwhile wait for the next pass; the list may change
    // under every call into the program.
    std::vector<std::shared_ptr<ofAppBaseWindow>> windows = getWindows();
    // Collects the GLFW windows that were drawn without swapping, so that all of them can be
    // swapped together after the drawing.
    std::vector<std::shared_ptr<ofAppBaseWindow>> drawn;
    for (const auto& window : windows) {
        if (!find(window.get())) continue;  // dropped by an earlier window's handler
        // A window flagged during the previous pass's events is dropped here, before it is updated
        // again.
        if (window->getWindowShouldClose() || window->isClosed()) {
            drop(window.get());
            continue;
        }
        setCurrentWindow(window);
        window->update();
        // GLFW windows draw now and swap later. Other window types do their whole draw in one call
        // and stay out of the shared swap.
        if (auto* glfw = dynamic_cast<ofAppGLFWWindow*>(window.get())) {
            glfw->drawWithoutSwap();
            drawn.push_back(window);
        } else {
            window->draw();
        }
    }
    swapDrawnWindows(drawn);
    // Counts passes, not windows: three windows drawn in one pass still advance the frame number
    // by one.
    ++frameNum_;
    // Input is polled after the swaps, so what it triggers is seen by the next pass's update.
    pollEvents();
}

void ofMainLoop::swapDrawnWindows(const std::vector<std::shared_ptr<ofAppBaseWindow>>& drawn) {
    // Back to back, after all the drawing, so that the swaps of one pass
    // fall in one vertical blank; the pacer says which of them wait.
    pacer_->beginPass();
    for (const auto& window : drawn) {
        // Only ofAppGLFWWindow objects are ever put in drawn by loopOnce, which is what this
        // static_cast relies on.
        auto* w = static_cast<ofAppGLFWWindow*>(window.get());
        if (w->isClosed()) continue;  // closed by a draw listener
        w->makeCurrent();
        const bool sync = w->wantsVerticalSync();
        // The pacer picks the swap interval for this window. The window's swap result and refresh
        // period are then fed back to it, so it can decide which later swaps wait.
        pacer_->swapped(sync, w->swapWithInterval(pacer_->intervalFor(sync)), w->refreshPeriod());
    }
    if (pacer_->endPass())
        ofLogNotice("ofMainLoop") << "vertical sync: the driver waits in every swap, so only the first synced "
                                     "window of each pass waits from now on";
    // As after drawing: the last window drawn is current.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if (!(*it)->isClosed() && find(it->get())) {
            // Only a window still listed and open can become current.
            setCurrentWindow(*it);
            break;
        }
}

void ofMainLoop::pollEvents() {
    // Without GLFW initialised there is nothing to poll, and queued events are left undelivered.
    if (!ofgl::glfwReady()) return;
    ofgl::keepXErrorHandler();
    glfwPollEvents();
    // GLFW callbacks only queue events during glfwPollEvents. They are handed to the program here,
    // after polling has returned.
    deliverQueuedEvents();
}

void ofMainLoop::deliverQueuedEvents() {
    // Events queued while these are delivered (a handler that opens a window
    // and makes GLFW report its size) wait for the next poll.
    std::vector<ofAppGLFWWindow::QueuedEvent> events = ofAppGLFWWindow::takeQueuedEvents();
    for (auto& e : events) {
        // Events for windows that are already dropped, flagged or closed are discarded.
        Entry* entry = find(e.window);
        if (!entry || entry->window->getWindowShouldClose() || entry->window->isClosed()) continue;
        // This copy keeps the window alive for the rest of this iteration even if a handler drops
        // its entry.
        std::shared_ptr<ofAppBaseWindow> window = entry->window;  // the handler may drop the entry
        if (e.kind == ofAppGLFWWindow::QueuedEvent::CloseRequest) {
            // A close request does not go through deliver. It takes the closeAsked path, where
            // listeners may veto it.
            closeAsked(window);
            continue;
        }
        setCurrentWindow(window);
        e.window->deliver(e);
        // The check comes after delivery, so the app sees the Escape key before the loop acts on
        // it. Every window is then asked to close, and each one can still veto.
        if (escapeQuits_ && e.kind == ofAppGLFWWindow::QueuedEvent::Key && e.key.type == ofKeyEventArgs::Pressed &&
            e.key.key == OF_KEY_ESC) {
            for (const auto& w : getWindows()) closeAsked(w);
        }
    }
}

void ofMainLoop::closeAsked(const std::shared_ptr<ofAppBaseWindow>& window) {
    // Does nothing for a window already flagged or closed, so repeated requests cause one close at
    // most.
    if (!window || window->getWindowShouldClose() || window->isClosed()) return;
    setCurrentWindow(window);
    ofEventArgs args;
    // A listener may ask the user first (a modal dialog) and keep it open.
    if (window->events().closeRequested.notify(args)) return;
    // Checked again because the listeners ran program code, and the window may have left the list
    // meanwhile.
    if (find(window.get())) requestClose(window);
}

// Fires exit and flags the window. Closing the window and releasing the app happen later, when
// loopOnce drops it.
void ofMainLoop::requestClose(const std::shared_ptr<ofAppBaseWindow>& window) {
    // This guard means exit fires once per window, because the flag set below stays set.
    if (!window || window->getWindowShouldClose() || window->isClosed()) return;
    setCurrentWindow(window);
    window->events().notifyExit();
    window->setWindowShouldClose();
}

// A linear search by raw pointer. It returns null for windows not in the list.
ofMainLoop::Entry* ofMainLoop::find(const ofAppBaseWindow* window) {
    for (auto& e : entries_)
        if (e->window.get() == window) return e.get();
    return nullptr;
}

// Does nothing for windows that are not listed.
void ofMainLoop::drop(const ofAppBaseWindow* window) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [window](const std::unique_ptr<Entry>& e) { return e->window.get() == window; });
    if (it == entries_.end()) return;
    // The entry is moved out before it is erased, so the window, app and listeners stay alive
    // through the teardown steps below.
    std::unique_ptr<Entry> entry = std::move(*it);
    entries_.erase(it);
    // The app goes while its window's context is still there, so that the GL
    // objects it owns are deleted where they live; its subscriptions go
    // first, so that nothing reaches a half-destroyed app.
    setCurrentWindow(entry->window);
    entry->listeners.unsubscribeAll();
    entry->app.reset();
    entry->window->close();
    // Clears the current window when it is the one just closed, so getCurrentWindow returns null
    // rather than a closed window.
    if (current_.lock() == entry->window) current_.reset();
}

// Null when no window was set, or when the current window has been destroyed.
std::shared_ptr<ofAppBaseWindow> ofMainLoop::getCurrentWindow() const { return current_.lock(); }

void ofMainLoop::setCurrentWindow(const std::shared_ptr<ofAppBaseWindow>& window) {
    current_ = window;
    if (window) window->makeCurrent();
}

void ofMainLoop::setCurrentWindow(ofAppBaseWindow* window) {
    // The raw-pointer form only switches to windows in the list. Any other pointer leaves the
    // current window unchanged.
    if (Entry* e = find(window)) setCurrentWindow(e->window);
}

std::shared_ptr<ofBaseApp> ofMainLoop::getCurrentApp() const {
    // Looks up the app whose entry holds the current window. It returns null when no window is
    // current or that window has no app.
    auto window = current_.lock();
    for (const auto& e : entries_)
        if (e->window == window) return e->app;
    return nullptr;
}

std::vector<std::shared_ptr<ofAppBaseWindow>> ofMainLoop::getWindows() const {
    // Returns a copy, so callers can iterate it while handlers add or drop entries.
    std::vector<std::shared_ptr<ofAppBaseWindow>> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e->window);
    return out;
}

std::shared_ptr<ofMainLoop> ofGetMainLoop() {
    // Allocated once and never deleted, so the loop outlives static destruction at exit.
    static auto* loop = new std::shared_ptr<ofMainLoop>(std::make_shared<ofMainLoop>());
    return *loop;
}

// ---- ofAppRunner ----------------------------------------------------------

bool ofInitGLFW() { return ofgl::initGLFW(); }

std::string ofGetDisplayProblem() { return ofgl::displayProblem(); }

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings) {
    // Every window is created through the single loop, so it is registered there.
    return ofGetMainLoop()->createWindow(settings);
}

void ofRunApp(const std::shared_ptr<ofAppBaseWindow>& window, std::shared_ptr<ofBaseApp> app) {
    ofGetMainLoop()->run(window, std::move(app));
}

int ofRunMainLoop() { return ofGetMainLoop()->loop(); }

std::shared_ptr<ofAppBaseWindow> ofGetCurrentWindow() { return ofGetMainLoop()->getCurrentWindow(); }

std::shared_ptr<ofGLProgrammableRenderer> ofGetCurrentRenderer() {
    auto window = ofGetCurrentWindow();
    // Null when no window is current.
    return window ? window->renderer() : nullptr;
}

int ofGetWidth() {
    auto w = ofGetCurrentWindow();
    // 0 when no window is current. The same holds for the other window getters below.
    return w ? w->getWidth() : 0;
}

int ofGetHeight() {
    auto w = ofGetCurrentWindow();
    return w ? w->getHeight() : 0;
}

// Returns the same value as ofGetWidth.
int ofGetWindowWidth() { return ofGetWidth(); }
int ofGetWindowHeight() { return ofGetHeight(); }

int ofGetWindowPositionX() {
    auto w = ofGetCurrentWindow();
    return w ? static_cast<int>(w->getWindowPosition().x) : 0;
}

int ofGetWindowPositionY() {
    auto w = ofGetCurrentWindow();
    return w ? static_cast<int>(w->getWindowPosition().y) : 0;
}

void ofSetWindowTitle(const std::string& title) {
    if (auto w = ofGetCurrentWindow()) w->setWindowTitle(title);
}

void ofSetVerticalSync(bool enabled) {
    if (auto w = ofGetCurrentWindow()) w->setVerticalSync(enabled);
}

// Sets the loop's escape-quits flag, which deliverQueuedEvents reads when Escape is pressed.
void ofSetEscapeQuitsApp(bool quits) { ofGetMainLoop()->setEscapeQuitsLoop(quits); }

// The number of completed loop passes.
std::uint64_t ofGetFrameNum() { return ofGetMainLoop()->getFrameNum(); }
