/*
 * Checks ofParameter's notification rules through a recording listener. Every assignment or set
 * call reaches listeners, including one that repeats the value or lies outside the range.
 * setWithoutEventNotifications and the range setters reach none. Copies share one value, range and
 * listener list. A listener that assigns back during its own notification is not called again, and
 * the value it wrote is the one that stays.
 */
#include "ofParameter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps every value it is notified with, in order, so a test can compare the whole sequence of
// notifications at once.
struct Listener {
    std::vector<float> seen;
    void onChange(float& v) { seen.push_back(v); }
};

TEST(OfParameter, EverySetNotifiesTheNewValueAlsoWhenItStaysTheSame) {
    ofParameter<float> p;
    Listener l;
    p.addListener(&l, &Listener::onChange);
    p.set("gain", 0.5f, 0.0f, 2.0f);
    EXPECT_EQ(p.getName(), "gain");
    EXPECT_EQ(p.getMin(), 0.0f);
    EXPECT_EQ(p.getMax(), 2.0f);
    p = 1.5f;
    p = 1.5f;
    p.set(3.0f);  // the range is not applied
    const float value = p;
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(p.get(), 3.0f);
    EXPECT_EQ(l.seen, (std::vector<float>{0.5f, 1.5f, 1.5f, 3.0f}));

    p.setWithoutEventNotifications(4.0f);
    p.setMin(-1);
    p.setMax(9);
    EXPECT_EQ(l.seen.size(), 4u);
    EXPECT_EQ(p.get(), 4.0f);
    EXPECT_EQ(p.getMin(), -1.0f);
    EXPECT_EQ(p.getMax(), 9.0f);

    p.removeListener(&l, &Listener::onChange);
    p = 5.0f;
    EXPECT_EQ(l.seen.size(), 4u);
}

TEST(OfParameter, CopiesShareValueRangeAndListeners) {
    ofParameter<float> a("size", 1.0f, 0.0f, 10.0f);
    ofParameter<float> b = a;
    Listener l;
    b.addListener(&l, &Listener::onChange, OF_EVENT_ORDER_APP);
    a = 7.0f;
    EXPECT_EQ(b.get(), 7.0f);
    b.setMax(20);
    EXPECT_EQ(a.getMax(), 20.0f);
    EXPECT_EQ(l.seen, (std::vector<float>{7.0f}));
    b.removeListener(&l, &Listener::onChange, OF_EVENT_ORDER_APP);
    EXPECT_EQ(a.getNumListeners(), 0u);
}

TEST(OfParameter, AListenerWritingBackDoesNotRecurseAndItsValueStays) {
    ofParameter<float> p("x", 0.0f, 0.0f, 1.0f);
    int calls = 0;
    ofEventListener token = p.newListener([&](float& v) {
        ++calls;
        if (v > 1) p = 1.0f;  // clamps, as a widget might
    });
    // Assigning 5 calls the listener once, and its write of 1 replaces the 5 without a second
    // call, so calls stays 1 and get() gives 1.
    p = 5.0f;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.get(), 1.0f);
    token.unsubscribe();
    p = 0.5f;
    EXPECT_EQ(calls, 1);
}

}  // namespace
