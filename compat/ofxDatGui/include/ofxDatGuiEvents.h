// ofxDatGuiEvents: what the kit's widgets report, and the handler slots.
//
// Provides:
//   ofxDatGuiButtonEvent, ofxDatGuiToggleEvent, ofxDatGuiSliderEvent,
//   ofxDatGuiTextInputEvent, ofxDatGuiDropdownEvent, ofxDatGuiScrollViewEvent
//   ofxDatGuiInteractiveObject: one handler slot per event kind, set with
//     onButtonEvent(owner, &Owner::method) or onButtonEvent(callable), and
//     likewise onToggleEvent, onSliderEvent, onTextInputEvent,
//     onDropdownEvent, onScrollViewEvent
//   ofxDatGuiLog::warnHandlerNotSet()
// Leaves out: the kit's colour-picker, matrix, 2D-pad, wave-monitor and
//   folder events.
//
// A slot holds one handler; setting it again replaces the previous one (the
// panel and scroll views set their widgets' slots to forward to their own,
// and an owner may replace them afterwards). A widget whose slot is empty
// when it would report logs "[WARNING] :: Event Handler Not Set" instead.
// Handlers run on the main thread inside the widget's update(); a handler
// may destroy other widgets, but not the widget that is reporting.
#pragma once

#include <functional>
#include <string>

class ofxDatGuiButton;
class ofxDatGuiToggle;
class ofxDatGuiSlider;
class ofxDatGuiTextInput;
class ofxDatGuiDropdown;
class ofxDatGuiScrollView;

struct ofxDatGuiButtonEvent {
    explicit ofxDatGuiButtonEvent(ofxDatGuiButton* target) : target(target) {}
    ofxDatGuiButton* target;
};

struct ofxDatGuiToggleEvent {
    ofxDatGuiToggleEvent(ofxDatGuiToggle* target, bool checked) : target(target), checked(checked) {}
    ofxDatGuiToggle* target;
    bool checked;  // the state after the click
};

struct ofxDatGuiSliderEvent {
    ofxDatGuiSliderEvent(ofxDatGuiSlider* target, float value, float scale)
        : target(target), value(value), scale(scale) {}
    ofxDatGuiSlider* target;
    float value;  // in the slider's range
    float scale;  // the same as a fraction of the range, 0 to 1
};

struct ofxDatGuiTextInputEvent {
    ofxDatGuiTextInputEvent(ofxDatGuiTextInput* target, std::string text) : target(target), text(std::move(text)) {}
    ofxDatGuiTextInput* target;
    std::string text;  // UTF-8
};

struct ofxDatGuiDropdownEvent {
    ofxDatGuiDropdownEvent(ofxDatGuiDropdown* target, int parent, int child)
        : target(target), parent(parent), child(child) {}
    ofxDatGuiDropdown* target;
    int parent;  // the dropdown's index in its panel, -1 outside one
    int child;   // the option picked, from 0
};

// A click on a widget of a scroll view, reported by the view.
struct ofxDatGuiScrollViewEvent {
    ofxDatGuiScrollViewEvent(int index, ofxDatGuiButton* target, ofxDatGuiScrollView* parent)
        : index(index), target(target), parent(parent) {}
    int index;                    // the widget's position in the view
    ofxDatGuiButton* target;      // the button or toggle clicked
    ofxDatGuiScrollView* parent;  // the view
};

namespace ofxDatGuiLog {
// "[WARNING] :: Event Handler Not Set", at warning level, module "ofxDatGui".
void warnHandlerNotSet();
}  // namespace ofxDatGuiLog

#define OFX_DATGUI_HANDLER_SLOT(Name, Event)                                      \
    template <class Owner, class Arg>                                             \
    void on##Name(Owner* owner, void (Owner::*method)(Arg)) {                     \
        Name##Callback = [owner, method](Event e) { (owner->*method)(e); };       \
    }                                                                             \
    void on##Name(std::function<void(Event)> handler) { Name##Callback = std::move(handler); } \
    std::function<void(Event)> Name##Callback;

class ofxDatGuiInteractiveObject {
public:
    virtual ~ofxDatGuiInteractiveObject() = default;

    // onButtonEvent(owner, &Owner::method) / onButtonEvent(callable) and the
    // public slot ButtonEventCallback; likewise for the other kinds.
    OFX_DATGUI_HANDLER_SLOT(ButtonEvent, ofxDatGuiButtonEvent)
    OFX_DATGUI_HANDLER_SLOT(ToggleEvent, ofxDatGuiToggleEvent)
    OFX_DATGUI_HANDLER_SLOT(SliderEvent, ofxDatGuiSliderEvent)
    OFX_DATGUI_HANDLER_SLOT(TextInputEvent, ofxDatGuiTextInputEvent)
    OFX_DATGUI_HANDLER_SLOT(DropdownEvent, ofxDatGuiDropdownEvent)
    OFX_DATGUI_HANDLER_SLOT(ScrollViewEvent, ofxDatGuiScrollViewEvent)
};

#undef OFX_DATGUI_HANDLER_SLOT
