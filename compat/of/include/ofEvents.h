// ofEvents: the free-function face of events, and the base of event arguments.
//
// Provides:
//   ofEventArgs (empty base of argument types)
//   ofAddListener(event, object, &Class::method[, priority])
//   ofRemoveListener(event, object, &Class::method[, priority])
//   ofNotifyEvent(event, args[, sender]), ofNotifyEvent(event[, sender]) for ofEvent<void>
//   everything of ofEvent.h (ofEvent, ofEventListener, ofEventListeners, priorities)
// Leaves out: the window and input events with their argument types (mouse,
//   key, resize, drag: declared with the windows, which own them), ofEvents().
//
// The priority defaults to OF_EVENT_ORDER_AFTER_APP, as in openFrameworks, so
// plain add-ons hear an event after the application; pass the same priority to
// ofRemoveListener that was given to ofAddListener. See ofEvent.h for ordering,
// stopping and changes made during a notify.
#pragma once

#include "ofEvent.h"

class ofEventArgs {};

template <class T, class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
void ofAddListener(ofEvent<T>& event, Obj* listener, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(listener, method, priority);
}

template <class T, class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
void ofRemoveListener(ofEvent<T>& event, Obj* listener, Method method,
                      int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(listener, method, priority);
}

// Each returns true if a listener stopped the notification. Listeners see
// args itself when it is a modifiable T, otherwise a copy.
template <class T, class Args, std::enable_if_t<!std::is_void_v<T>, int> = 0>
bool ofNotifyEvent(ofEvent<T>& event, Args&& args) {
    return event.notify(nullptr, args);
}
template <class T, class Args, std::enable_if_t<!std::is_void_v<T>, int> = 0>
bool ofNotifyEvent(ofEvent<T>& event, Args&& args, const void* sender) {
    return event.notify(sender, args);
}
inline bool ofNotifyEvent(ofEvent<void>& event) { return event.notify(nullptr); }
inline bool ofNotifyEvent(ofEvent<void>& event, const void* sender) { return event.notify(sender); }
