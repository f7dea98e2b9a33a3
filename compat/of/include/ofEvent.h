// ofEvent: typed events with prioritised listeners.
//
// Provides:
//   ofEventOrder: OF_EVENT_ORDER_BEFORE_APP (0), OF_EVENT_ORDER_APP (100), OF_EVENT_ORDER_AFTER_APP (200)
//   ofEvent<T>, ofEvent<void>:
//     add(object, &Class::method, priority), remove(object, &Class::method, priority)
//     newListener(callable, priority), newListener(object, &Class::method, priority) -> ofEventListener
//     notify(args), notify(sender, args) (ofEvent<void>: notify(), notify(sender)) -> true if stopped
//     size(), enable(), disable(), isEnabled()
//   ofEventListener: token that removes its listener when destroyed (movable, not copyable)
//   ofEventListeners: a bag of tokens released together
// Leaves out: thread safety (events are changed and notified on the main thread
//   only), ofFastEvent, free-function pointers in add/remove (use newListener),
//   listener signatures taking arguments by value.
//
// A listener of ofEvent<T> takes (T&) or (const void* sender, T&); one of
// ofEvent<void> takes () or (const void* sender). Returning bool is allowed:
// true stops the notification, later listeners are not called. Listeners run
// by priority, lowest first, and in order of registration within a priority.
//
// Registration by (object, method) is identified by that triple with the
// priority: adding it again does nothing, and remove() needs the same
// priority that add() was given. The event does not own the object; remove the
// listener before the object dies, or hold an ofEventListener from
// newListener() as a member so that it goes with its owner.
//
// Notify works on a snapshot of the listeners taken when it starts, so a
// listener may add or remove listeners (itself included) or notify the same
// event again: one removed meanwhile is skipped, one added meanwhile waits for
// the next notify. The event may even be destroyed by one of its listeners.
//
// Copying an event copies none of its listeners (the copy starts empty; the
// listeners subscribed to an object, not to its value). Moving one takes its
// listeners and their tokens along.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200
};

template <class T>
class ofEvent;

namespace ofEventDetail {

// Identity of an (object, method) registration, compared without knowing the
// method's type up front.
class MethodKey {
public:
    virtual ~MethodKey() = default;
    virtual bool equals(const MethodKey& other) const = 0;
};

template <class Obj, class Method>
class MethodKeyFor final : public MethodKey {
public:
    MethodKeyFor(Obj* object, Method method) : object_(object), method_(method) {}
    bool equals(const MethodKey& other) const override {
        auto* same = dynamic_cast<const MethodKeyFor*>(&other);
        return same && same->object_ == object_ && same->method_ == method_;
    }

private:
    Obj* object_;
    Method method_;
};

// The part of a listener list that tokens reach without knowing the event type.
class Registry {
public:
    virtual ~Registry() = default;
    virtual void removeById(std::size_t id) = 0;
};

// Calls a listener; a bool result is its request to stop the notification.
template <class F, class... Args>
bool callListener(F& f, Args&&... args) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, Args...>, bool>) {
        return std::invoke(f, std::forward<Args>(args)...);
    } else {
        std::invoke(f, std::forward<Args>(args)...);
        return false;
    }
}

// Fn is std::function<bool(const void*, T&)> or std::function<bool(const void*)>.
template <class Fn>
class ListenerList final : public Registry {
public:
    // Returns the new listener's id, or 0 when key is already registered at
    // that priority.
    std::size_t add(Fn fn, int priority, std::unique_ptr<MethodKey> key) {
        if (key) {
            for (const auto& e : entries_)
                if (e->priority == priority && e->key && e->key->equals(*key)) return 0;
        }
        auto entry = std::make_shared<Entry>();
        entry->id = nextId_++;
        entry->priority = priority;
        entry->fn = std::move(fn);
        entry->key = std::move(key);
        auto at = std::upper_bound(entries_.begin(), entries_.end(), priority,
                                   [](int p, const std::shared_ptr<Entry>& e) { return p < e->priority; });
        entries_.insert(at, entry);
        return entry->id;
    }

    void remove(const MethodKey& key, int priority) {
        eraseIf([&](const Entry& e) { return e.priority == priority && e.key && e.key->equals(key); });
    }
    void removeById(std::size_t id) override {
        eraseIf([&](const Entry& e) { return e.id == id; });
    }
    void clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    std::size_t size() const { return entries_.size(); }

    // The caller keeps a shared_ptr to this list for the duration, since a
    // listener may destroy the event that owns it.
    template <class... Args>
    bool notify(Args&&... args) {
        if (!enabled || entries_.empty()) return false;
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            if (e->fn(args...)) return true;
        }
        return false;
    }

    bool enabled = true;

private:
    struct Entry {
        std::size_t id = 0;
        int priority = 0;
        Fn fn;
        std::unique_ptr<MethodKey> key;
        bool removed = false;  // seen by snapshots still holding the entry
    };

    template <class Pred>
    void eraseIf(Pred pred) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const std::shared_ptr<Entry>& e) { return pred(*e); });
        if (it == entries_.end()) return;
        (*it)->removed = true;
        entries_.erase(it);
    }

    std::vector<std::shared_ptr<Entry>> entries_;  // sorted by priority, stable
    std::size_t nextId_ = 1;
};

template <class Fn>
class EventBase;

}  // namespace ofEventDetail

// Keeps one listener registered for as long as it lives. Safe to destroy
// after the event is gone.
class ofEventListener {
public:
    ofEventListener() = default;
    ofEventListener(const ofEventListener&) = delete;
    ofEventListener& operator=(const ofEventListener&) = delete;
    ofEventListener(ofEventListener&& other) noexcept
        : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}
    ofEventListener& operator=(ofEventListener&& other) noexcept {
        if (this != &other) {
            unsubscribe();
            registry_ = std::move(other.registry_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~ofEventListener() { unsubscribe(); }

    void unsubscribe() {
        if (auto registry = registry_.lock()) registry->removeById(id_);
        registry_.reset();
        id_ = 0;
    }

private:
    template <class Fn>
    friend class ofEventDetail::EventBase;
    ofEventListener(std::weak_ptr<ofEventDetail::Registry> registry, std::size_t id)
        : registry_(id ? std::move(registry) : std::weak_ptr<ofEventDetail::Registry>()), id_(id) {}

    std::weak_ptr<ofEventDetail::Registry> registry_;
    std::size_t id_ = 0;
};

// Tokens for the listeners of one owner, e.g. all the window events a panel
// follows; destroying the bag removes them all.
class ofEventListeners {
public:
    void push(ofEventListener&& listener) { listeners_.push_back(std::move(listener)); }
    void unsubscribe(std::size_t index) { listeners_.at(index).unsubscribe(); }
    void unsubscribeAll() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }

private:
    std::vector<ofEventListener> listeners_;
};

namespace ofEventDetail {

// What ofEvent<T> and ofEvent<void> share: the listener list and its lifetime.
template <class Fn>
class EventBase {
public:
    EventBase() : list_(std::make_shared<List>()) {}
    EventBase(const EventBase& other) : list_(std::make_shared<List>()) {
        list_->enabled = other.list_->enabled;
    }
    EventBase(EventBase&& other) noexcept : list_(std::exchange(other.list_, std::make_shared<List>())) {}
    EventBase& operator=(const EventBase& other) {
        list_->enabled = other.list_->enabled;
        return *this;
    }
    EventBase& operator=(EventBase&& other) noexcept {
        if (this != &other) {
            list_->clear();
            list_ = std::exchange(other.list_, std::make_shared<List>());
        }
        return *this;
    }
    ~EventBase() {
        // Tokens and running notifies may still hold the list; make sure they
        // find it empty.
        list_->clear();
    }

    std::size_t size() const { return list_->size(); }
    void enable() { list_->enabled = true; }
    void disable() { list_->enabled = false; }
    bool isEnabled() const { return list_->enabled; }

protected:
    using List = ListenerList<Fn>;

    // Registered for as long as the returned token lives.
    ofEventListener subscribe(Fn fn, int priority, std::unique_ptr<MethodKey> key) {
        std::size_t id = list_->add(std::move(fn), priority, std::move(key));
        return ofEventListener(std::weak_ptr<Registry>(list_), id);
    }
    // Registered until removed by key.
    void subscribeKept(Fn fn, int priority, std::unique_ptr<MethodKey> key) {
        list_->add(std::move(fn), priority, std::move(key));
    }
    void unsubscribe(const MethodKey& key, int priority) { list_->remove(key, priority); }

    template <class... Args>
    bool notifyAll(Args&&... args) {
        std::shared_ptr<List> keepAlive = list_;
        return keepAlive->notify(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<List> list_;
};

template <class Method>
constexpr bool isMethod = std::is_member_function_pointer_v<Method>;

}  // namespace ofEventDetail

template <class T>
class ofEvent : public ofEventDetail::EventBase<std::function<bool(const void*, T&)>> {
    using Fn = std::function<bool(const void*, T&)>;
    using Base = ofEventDetail::EventBase<Fn>;

public:
    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    void add(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        this->subscribeKept(bind(object, method), priority, key(object, method));
    }

    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    void remove(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        this->unsubscribe(ofEventDetail::MethodKeyFor<Obj, Method>(object, method), priority);
    }

    // The returned token may be empty if (object, method, priority) was
    // registered already; that earlier registration stays as it is.
    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    [[nodiscard]] ofEventListener newListener(Obj* object, Method method,
                                              int priority = OF_EVENT_ORDER_AFTER_APP) {
        return this->subscribe(bind(object, method), priority, key(object, method));
    }

    template <class F, std::enable_if_t<std::is_invocable_v<std::decay_t<F>&, T&> ||
                                            std::is_invocable_v<std::decay_t<F>&, const void*, T&>,
                                        int> = 0>
    [[nodiscard]] ofEventListener newListener(F&& callable, int priority = OF_EVENT_ORDER_AFTER_APP) {
        using D = std::decay_t<F>;
        Fn fn = [f = D(std::forward<F>(callable))](const void* sender, T& args) mutable {
            if constexpr (std::is_invocable_v<D&, T&>) {
                (void)sender;
                return ofEventDetail::callListener(f, args);
            } else {
                return ofEventDetail::callListener(f, sender, args);
            }
        };
        return this->subscribe(std::move(fn), priority, nullptr);
    }

    bool notify(const void* sender, T& args) { return this->notifyAll(sender, args); }
    bool notify(T& args) { return notify(nullptr, args); }
    // Listeners take T&; a const or temporary argument is handed to them as a copy.
    bool notify(const void* sender, const T& args) {
        T copy(args);
        return notify(sender, copy);
    }
    bool notify(const T& args) { return notify(nullptr, args); }

private:
    template <class Obj, class Method>
    static Fn bind(Obj* object, Method method) {
        constexpr bool plain = std::is_invocable_v<Method, Obj*, T&>;
        static_assert(plain || std::is_invocable_v<Method, Obj*, const void*, T&>,
                      "a listener method of ofEvent<T> takes (T&) or (const void* sender, T&)");
        return [object, method](const void* sender, T& args) {
            if constexpr (plain) {
                (void)sender;
                return ofEventDetail::callListener(method, object, args);
            } else {
                return ofEventDetail::callListener(method, object, sender, args);
            }
        };
    }
    template <class Obj, class Method>
    static std::unique_ptr<ofEventDetail::MethodKey> key(Obj* object, Method method) {
        return std::make_unique<ofEventDetail::MethodKeyFor<Obj, Method>>(object, method);
    }
};

template <>
class ofEvent<void> : public ofEventDetail::EventBase<std::function<bool(const void*)>> {
    using Fn = std::function<bool(const void*)>;

public:
    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    void add(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        subscribeKept(bind(object, method), priority, key(object, method));
    }

    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    void remove(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        unsubscribe(ofEventDetail::MethodKeyFor<Obj, Method>(object, method), priority);
    }

    template <class Obj, class Method, std::enable_if_t<ofEventDetail::isMethod<Method>, int> = 0>
    [[nodiscard]] ofEventListener newListener(Obj* object, Method method,
                                              int priority = OF_EVENT_ORDER_AFTER_APP) {
        return subscribe(bind(object, method), priority, key(object, method));
    }

    template <class F, std::enable_if_t<std::is_invocable_v<std::decay_t<F>&> ||
                                            std::is_invocable_v<std::decay_t<F>&, const void*>,
                                        int> = 0>
    [[nodiscard]] ofEventListener newListener(F&& callable, int priority = OF_EVENT_ORDER_AFTER_APP) {
        using D = std::decay_t<F>;
        Fn fn = [f = D(std::forward<F>(callable))](const void* sender) mutable {
            if constexpr (std::is_invocable_v<D&>) {
                (void)sender;
                return ofEventDetail::callListener(f);
            } else {
                return ofEventDetail::callListener(f, sender);
            }
        };
        return subscribe(std::move(fn), priority, nullptr);
    }

    bool notify(const void* sender = nullptr) { return notifyAll(sender); }

private:
    template <class Obj, class Method>
    static Fn bind(Obj* object, Method method) {
        constexpr bool plain = std::is_invocable_v<Method, Obj*>;
        static_assert(plain || std::is_invocable_v<Method, Obj*, const void*>,
                      "a listener method of ofEvent<void> takes () or (const void* sender)");
        return [object, method](const void* sender) {
            if constexpr (plain) {
                (void)sender;
                return ofEventDetail::callListener(method, object);
            } else {
                return ofEventDetail::callListener(method, object, sender);
            }
        };
    }
    template <class Obj, class Method>
    static std::unique_ptr<ofEventDetail::MethodKey> key(Obj* object, Method method) {
        return std::make_unique<ofEventDetail::MethodKeyFor<Obj, Method>>(object, method);
    }
};
