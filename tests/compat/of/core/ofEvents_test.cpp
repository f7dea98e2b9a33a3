/*
 * Exercises ofEvent and its listener tokens. Listeners run by priority, then in registration
 * order, and all share one argument. A listener returning true stops the rest. A repeat
 * registration at the same priority is ignored. Removals made during a notify take effect at once,
 * even in an outer notify, while additions wait for the next notify. Tokens unregister on
 * destruction or reassignment and may outlive their event. A listener may destroy the event it is
 * called from. Void events accept several listener signatures and can be disabled. A copied event
 * starts with no listeners, and a moved one keeps them.
 */
#include "ofEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Records its name and the value it saw, then bumps the value so that the
// next listener can tell it got the same argument.
struct Recorder {
    // Shared log that all recorders in a test append to, giving one combined call order.
    Calls* calls;
    std::string name;
    // Post-increment: the entry shows the value this listener received, and the next listener sees
    // one more.
    void onInt(int& value) { calls->push_back(name + ":" + std::to_string(value++)); }
    // Returning true asks the event to stop calling further listeners.
    bool onIntStop(int&) {
        calls->push_back(name);
        return true;
    }
    // Compares the sender passed to notify with this recorder's own address.
    void onIntFrom(const void* sender, int&) { calls->push_back(name + (sender == this ? "<-self" : "<-other")); }
    void onVoid() { calls->push_back(name); }
    bool onVoidStop() {
        calls->push_back(name);
        return true;
    }
    // Logs only whether a sender was given, not which one.
    void onVoidFrom(const void* sender) { calls->push_back(name + (sender ? "<-sender" : "<-none")); }
};

TEST(OfEvent, ListenersRunByPriorityThenRegistrationAndShareTheArgument) {
    ofEvent<int> event;
    Calls calls;
    Recorder after{&calls, "after"}, app{&calls, "app"}, before1{&calls, "before1"}, before2{&calls, "before2"};
    ofAddListener(event, &after, &Recorder::onInt);  // OF_EVENT_ORDER_AFTER_APP by default
    ofAddListener(event, &before1, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);
    // Registered at APP before app is, so among the APP listeners the lambda runs first.
    ofEventListener lambda = event.newListener([&](int& v) { calls.push_back("lambda:" + std::to_string(v++)); },
                                               OF_EVENT_ORDER_APP);
    ofAddListener(event, &app, &Recorder::onInt, OF_EVENT_ORDER_APP);
    ofAddListener(event, &before2, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);

    int value = 10;
    // False means no listener stopped the notification.
    EXPECT_FALSE(ofNotifyEvent(event, value));
    // Trace: BEFORE_APP (before1, then before2), APP (lambda, then app), then AFTER_APP; value
    // goes 10 through 14 as each listener increments it.
    EXPECT_EQ(calls, (Calls{"before1:10", "before2:11", "lambda:12", "app:13", "after:14"}));
    // Five increments from 10.
    EXPECT_EQ(value, 15);
    EXPECT_EQ(event.size(), 5u);

    // A temporary is handed to the listeners as a copy.
    calls.clear();
    // The literal 1 cannot bind to int&, so the listeners work on a copy; only the first entry is
    // checked.
    ofNotifyEvent(event, 1);
    EXPECT_EQ(calls.front(), "before1:1");
}

TEST(OfEvent, TrueFromAListenerStopsTheNotification) {
    ofEvent<int> event;
    Calls calls;
    Recorder first{&calls, "first"}, stopper{&calls, "stopper"}, last{&calls, "last"};
    // This listener is told the sender, and the sender is &first, so it logs "<-self".
    ofAddListener(event, &first, &Recorder::onIntFrom, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(event, &stopper, &Recorder::onIntStop, OF_EVENT_ORDER_APP);
    ofAddListener(event, &last, &Recorder::onInt);
    int value = 0;
    // True because stopper returned true; last never runs.
    EXPECT_TRUE(ofNotifyEvent(event, value, &first));
    EXPECT_EQ(calls, (Calls{"first<-self", "stopper"}));

    calls.clear();
    // Removal must name the same priority used at registration.
    ofRemoveListener(event, &stopper, &Recorder::onIntStop, OF_EVENT_ORDER_APP);
    // Default priority, registered after last, so among the AFTER_APP listeners it runs second.
    ofEventListener lambdaStop = event.newListener([&](const void*, int&) {
        calls.push_back("lambda");
        return true;
    });
    // notify without a sender passes null, hence "<-other"; the result is true because the final
    // listener returns true.
    EXPECT_TRUE(event.notify(value));
    EXPECT_EQ(calls, (Calls{"first<-other", "last:0", "lambda"}));
}

TEST(OfEvent, SameObjectMethodAndPriorityRegistersOnce) {
    ofEvent<int> event;
    Calls calls;
    Recorder r{&calls, "r"};
    ofAddListener(event, &r, &Recorder::onInt);
    ofAddListener(event, &r, &Recorder::onInt);
    // The listener already exists, so the returned token holds nothing, and unsubscribing it
    // leaves the original registration in place.
    ofEventListener duplicate = event.newListener(&r, &Recorder::onInt);  // already there: an empty token
    EXPECT_EQ(event.size(), 1u);
    duplicate.unsubscribe();
    EXPECT_EQ(event.size(), 1u);

    // The same object and method at another priority counts as a separate listener, so it is
    // called twice.
    ofAddListener(event, &r, &Recorder::onInt, OF_EVENT_ORDER_APP);  // another priority is another listener
    EXPECT_EQ(event.size(), 2u);
    int value = 0;
    ofNotifyEvent(event, value);
    EXPECT_EQ(calls, (Calls{"r:0", "r:1"}));

    // Removing at a priority where the listener was never registered is a no-op.
    ofRemoveListener(event, &r, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);  // not registered there
    EXPECT_EQ(event.size(), 2u);
    ofRemoveListener(event, &r, &Recorder::onInt);
    ofRemoveListener(event, &r, &Recorder::onInt, OF_EVENT_ORDER_APP);
    EXPECT_EQ(event.size(), 0u);
}

// Removal of the current listener, or of one further down, takes effect within the same notify.
TEST(OfEvent, ListenerRemovedDuringNotifyIsNotCalledLater) {
    ofEvent<int> event;
    Calls calls;
    Recorder late{&calls, "late"};
    ofAddListener(event, &late, &Recorder::onInt);
    ofEventListener self;
    self = event.newListener(
        [&](int&) {
            calls.push_back("self");
            // The listener unsubscribes itself while it is being called.
            self.unsubscribe();
        },
        OF_EVENT_ORDER_BEFORE_APP);
    ofEventListener remover = event.newListener(
        [&](int&) {
            calls.push_back("remover");
            // late is registered at AFTER_APP, still ahead in this notify, and is skipped.
            ofRemoveListener(event, &late, &Recorder::onInt);
        },
        OF_EVENT_ORDER_APP);

    int value = 0;
    ofNotifyEvent(event, value);
    EXPECT_EQ(calls, (Calls{"self", "remover"}));
    calls.clear();
    ofNotifyEvent(event, value);
    EXPECT_EQ(calls, (Calls{"remover"}));
    // Only the remover is left.
    EXPECT_EQ(event.size(), 1u);
}

TEST(OfEvent, ListenerAddedDuringNotifyWaitsForTheNextOne) {
    ofEvent<void> event;
    Calls calls;
    Recorder before{&calls, "before"}, after{&calls, "after"};
    bool added = false;
    // Adds one listener at a priority already passed and one still ahead; neither runs in this
    // notify.
    ofEventListener adder = event.newListener(
        [&] {
            calls.push_back("adder");
            // The guard makes the adding happen only on the first call.
            if (added) return;
            added = true;
            ofAddListener(event, &before, &Recorder::onVoid, OF_EVENT_ORDER_BEFORE_APP);
            ofAddListener(event, &after, &Recorder::onVoid);
        },
        OF_EVENT_ORDER_APP);

    ofNotifyEvent(event);
    EXPECT_EQ(calls, (Calls{"adder"}));
    calls.clear();
    ofNotifyEvent(event);
    // In the second notify both new listeners run in their priority places.
    EXPECT_EQ(calls, (Calls{"before", "adder", "after"}));
}

TEST(OfEvent, TokenKeepsItsListenerForItsLifetime) {
    auto event = std::make_unique<ofEvent<int>>();
    int calls = 0;
    auto count = [&](int&) { ++calls; };
    int value = 0;
    {
        // The listener exists only while this token lives.
        ofEventListener scoped = event->newListener(count);
        EXPECT_EQ(event->size(), 1u);
    }
    EXPECT_EQ(event->size(), 0u);

    ofEventListener moved;
    {
        ofEventListener original = event->newListener(count);
        // The listener moves into moved, so destroying original at the end of the scope does not
        // remove it.
        moved = std::move(original);
    }
    event->notify(value);
    EXPECT_EQ(calls, 1);

    // Assigning over a live token drops the listener it held.
    moved = event->newListener([&](int&) { calls += 100; });
    event->notify(value);
    EXPECT_EQ(calls, 101);
    EXPECT_EQ(event->size(), 1u);

    ofEventListeners bag;
    bag.push(event->newListener(count));
    bag.push(event->newListener(count));
    EXPECT_EQ(event->size(), 3u);
    // Index 0 is the first listener pushed.
    bag.unsubscribe(0);
    EXPECT_EQ(event->size(), 2u);
    bag.unsubscribeAll();
    // The one left is the listener held by moved.
    EXPECT_EQ(event->size(), 1u);

    // The token may outlive its event.
    bag.push(event->newListener(count));
    // The event is freed while bag and moved still hold tokens; unsubscribing later, and
    // destroying the bag at scope end, must not touch the freed event.
    event.reset();
    moved.unsubscribe();
}

// Trace: the outer notify runs renotify:0, which starts an inner notify; there renotify:1 runs,
// then remover:1 removes the victim. Back in the outer notify remover:0 runs, and the victim is
// absent from both.
TEST(OfEvent, ReentrantNotifySeesRemovalsOfTheOuterOne) {
    ofEvent<int> event;
    Calls calls;
    Recorder victim{&calls, "victim"};
    ofAddListener(event, &victim, &Recorder::onInt);
    ofEventListener renotify = event.newListener(
        [&](int& depth) {
            calls.push_back("renotify:" + std::to_string(depth));
            if (depth == 0) {
                int inner = 1;
                ofNotifyEvent(event, inner);
            }
        },
        OF_EVENT_ORDER_BEFORE_APP);
    ofEventListener remover = event.newListener(
        [&](int& depth) {
            calls.push_back("remover:" + std::to_string(depth));
            if (depth == 1) ofRemoveListener(event, &victim, &Recorder::onInt);
        },
        OF_EVENT_ORDER_APP);

    int outer = 0;
    ofNotifyEvent(event, outer);
    // The victim, removed in the inner notify, is skipped by the outer one too.
    EXPECT_EQ(calls, (Calls{"renotify:0", "renotify:1", "remover:1", "remover:0"}));
}

TEST(OfEvent, ListenerMayDestroyTheEvent) {
    auto event = std::make_unique<ofEvent<void>>();
    Calls calls;
    ofEventListener destroyer = event->newListener([&] {
        calls.push_back("destroyer");
        // Frees the event from inside its own notify; later is not called, and notify must return
        // without using the freed event.
        event.reset();
    });
    ofEventListener later = event->newListener([&] { calls.push_back("later"); });
    event->notify();
    EXPECT_EQ(calls, (Calls{"destroyer"}));
    EXPECT_EQ(event, nullptr);
}

TEST(OfEvent, VoidEventTakesEverySignatureAndCanBeDisabled) {
    ofEvent<void> event;
    Calls calls;
    Recorder plain{&calls, "plain"}, from{&calls, "from"}, stop{&calls, "stop"};
    ofAddListener(event, &plain, &Recorder::onVoid, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(event, &from, &Recorder::onVoidFrom, OF_EVENT_ORDER_APP);
    ofEventListener lambda = event.newListener([&](const void* sender) {
        calls.push_back(sender ? "lambda<-sender" : "lambda<-none");
    });
    // One step past AFTER_APP, so it runs after the default-priority lambda.
    ofEventListener stopper = event.newListener(&stop, &Recorder::onVoidStop, OF_EVENT_ORDER_AFTER_APP + 1);

    // The second argument is taken as the sender. The call returns true because the stop listener
    // returns true.
    EXPECT_TRUE(ofNotifyEvent(event, &plain));
    EXPECT_EQ(calls, (Calls{"plain", "from<-sender", "lambda<-sender", "stop"}));

    calls.clear();
    // While disabled, notify calls nobody and returns false.
    event.disable();
    EXPECT_FALSE(event.isEnabled());
    EXPECT_FALSE(ofNotifyEvent(event));
    EXPECT_TRUE(calls.empty());
    event.enable();
    ofNotifyEvent(event);
    EXPECT_EQ(calls, (Calls{"plain", "from<-none", "lambda<-none", "stop"}));
}

TEST(OfEvent, CopyStartsEmptyAndMoveTakesTheListeners) {
    ofEvent<int> event;
    int calls = 0;
    ofEventListener token = event.newListener([&](int&) { ++calls; });

    // A copy gets no listeners from the original.
    ofEvent<int> copy(event);
    EXPECT_EQ(copy.size(), 0u);

    ofEvent<int> moved(std::move(event));
    EXPECT_EQ(moved.size(), 1u);
    int value = 0;
    moved.notify(value);
    EXPECT_EQ(calls, 1);
    // The token still finds its listener inside moved, so unsubscribing removes it from there.
    token.unsubscribe();  // the token followed its listener
    EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
