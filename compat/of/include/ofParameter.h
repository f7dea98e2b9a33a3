// ofParameter: a named value with a range and a change event.
//
// Provides:
//   ofParameter<T>: (), (value), (name, value), (name, value, min, max);
//     set(value), set(name, value), set(name, value, min, max), get(),
//     operator const T&, operator=(value), setWithoutEventNotifications,
//     getName, setName, getMin, getMax, setMin, setMax;
//     addListener(object, &Class::method, priority), removeListener(same),
//     newListener(callable, priority) -> ofEventListener; operator<<
// Leaves out: parameter groups, serialization, read-only parameters,
//   ofParameter<void>, arithmetic operators, making a parameter refer to
//   another one (makeReferenceTo).
//
// Copies share one value, name, range and event, as in openFrameworks: a
// widget bound to a copy sees and changes the same value.
//
// Every set() and operator= notifies the listeners, also when the value
// stays the same (a slider dragged onto its own value still reports). The
// range is not applied: it tells widgets where the ends are. A set made
// from inside one of its own listeners stores the value without notifying
// again, so listeners that write back to the parameter do not recurse.
// Listener methods take (T&) or (const void* sender, T&); the sender is the
// parameter's shared value.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "ofEvent.h"

template <class T>
class ofParameter {
public:
    ofParameter() : shared_(std::make_shared<Shared>()) {}
    explicit ofParameter(const T& value) : ofParameter() { shared_->value = value; }
    ofParameter(const std::string& name, const T& value) : ofParameter(value) { shared_->name = name; }
    ofParameter(const std::string& name, const T& value, const T& min, const T& max) : ofParameter(name, value) {
        shared_->min = min;
        shared_->max = max;
    }

    // Sets name, value and range; then notifies the new value.
    ofParameter<T>& set(const std::string& name, const T& value, const T& min, const T& max) {
        shared_->name = name;
        shared_->min = min;
        shared_->max = max;
        return set(value);
    }
    ofParameter<T>& set(const std::string& name, const T& value) {
        shared_->name = name;
        return set(value);
    }
    ofParameter<T>& set(const T& value) {
        Shared& s = *shared_;
        s.value = value;
        if (s.notifying) return *this;
        // Keep the shared state alive: a listener may drop the last other copy.
        std::shared_ptr<Shared> keep = shared_;
        keep->notifying = true;
        T copy = keep->value;
        keep->changed.notify(keep.get(), copy);
        keep->notifying = false;
        return *this;
    }
    ofParameter<T>& operator=(const T& value) { return set(value); }
    void setWithoutEventNotifications(const T& value) { shared_->value = value; }

    const T& get() const { return shared_->value; }
    operator const T&() const { return shared_->value; }
    const T* operator->() const { return &shared_->value; }

    const std::string& getName() const { return shared_->name; }
    void setName(const std::string& name) { shared_->name = name; }
    const T& getMin() const { return shared_->min; }
    const T& getMax() const { return shared_->max; }
    void setMin(const T& min) { shared_->min = min; }
    void setMax(const T& max) { shared_->max = max; }

    template <class Obj, class Method>
    void addListener(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        shared_->changed.add(object, method, priority);
    }
    template <class Obj, class Method>
    void removeListener(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        shared_->changed.remove(object, method, priority);
    }
    template <class F>
    [[nodiscard]] ofEventListener newListener(F&& callable, int priority = OF_EVENT_ORDER_AFTER_APP) {
        return shared_->changed.newListener(std::forward<F>(callable), priority);
    }
    std::size_t getNumListeners() const { return shared_->changed.size(); }

private:
    struct Shared {
        T value{};
        T min{};
        T max{};
        std::string name;
        ofEvent<T> changed;
        bool notifying = false;
    };
    std::shared_ptr<Shared> shared_;
};

template <class T>
std::ostream& operator<<(std::ostream& out, const ofParameter<T>& p) {
    return out << p.get();
}
