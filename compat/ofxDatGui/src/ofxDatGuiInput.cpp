/*
 * Records left-button presses and releases from the app's mouse events in one shared queue. Each
 * edge gets a rising serial number, and the queue keeps at most 64 edges. Components read the
 * edges newer than their own last serial when they update. A capture query, when set, is asked at
 * each press and marks that press as captured so widgets skip it. pushPress and pushRelease feed
 * the same queue directly.
 */
#include <deque>
#include <memory>

#include "ofCoreEvents.h"
#include "ofLog.h"
#include "ofxDatGuiComponent.h"

namespace {

// Older edges are dropped beyond this count, so a component that falls more than 64 edges behind
// misses the oldest ones.
constexpr std::size_t kMaxEdges = 64;

struct InputState {
    std::deque<ofxDatGuiInput::Edge> edges;
    // The first edge gets serial 1, so a reader holding 0 receives every stored edge.
    std::uint64_t serial = 0;
    std::function<bool()> capture;
    const ofCoreEvents* bound = nullptr;
    // Expires when the listened event set goes away (its listeners are
    // destroyed with it), so that a new window at the same address is heard.
    std::weak_ptr<int> alive;
    ofEventListener press, release;
};

InputState& state() {
    static InputState s;
    return s;
}

void push(bool press, float x, float y) {
    InputState& s = state();
    // Only presses are ever marked captured; releases always reach the widgets.
    bool captured = press && s.capture && s.capture();
    s.edges.push_back({++s.serial, press, {x, y}, captured});
    while (s.edges.size() > kMaxEdges) s.edges.pop_front();
}

}  // namespace

void ofxDatGuiInput::setCaptureQuery(std::function<bool()> query) { state().capture = std::move(query); }

void ofxDatGuiInput::listen(ofCoreEvents& events) {
    InputState& s = state();
    // Returning here keeps one event set from getting a second pair of listeners.
    if (s.bound == &events && !s.alive.expired()) return;
    auto sentinel = std::make_shared<int>(0);
    s.alive = sentinel;
    s.bound = &events;
    s.press = events.mousePressed.newListener(
        [sentinel](ofMouseEventArgs& e) {
            if (e.button == OF_MOUSE_BUTTON_LEFT) push(true, e.x, e.y);
        },
        OF_EVENT_ORDER_BEFORE_APP);
    s.release = events.mouseReleased.newListener(
        [](ofMouseEventArgs& e) {
            if (e.button == OF_MOUSE_BUTTON_LEFT) push(false, e.x, e.y);
        },
        OF_EVENT_ORDER_BEFORE_APP);
}

void ofxDatGuiInput::listen() { listen(ofEvents()); }

std::uint64_t ofxDatGuiInput::latest() { return state().serial; }

std::vector<ofxDatGuiInput::Edge> ofxDatGuiInput::since(std::uint64_t serial) {
    std::vector<Edge> out;
    const InputState& s = state();
    // Nothing is newer than the caller's serial.
    if (serial >= s.serial) return out;
    for (const Edge& e : s.edges)
        if (e.serial > serial) out.push_back(e);
    return out;
}

void ofxDatGuiInput::pushPress(float x, float y) { push(true, x, y); }
void ofxDatGuiInput::pushRelease(float x, float y) { push(false, x, y); }

void ofxDatGuiLog::warnHandlerNotSet() { ofLogWarning("ofxDatGui", "[WARNING] :: Event Handler Not Set"); }
