/*
 * Covers an event whose handlers may unsubscribe while it is being raised, and the log's treatment
 * of inline markup.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {
struct Listener {
    Event<int>* ev = nullptr;
    std::vector<int> got;
    void OnA(int v) { got.push_back(v); }
    // Pushes the negated value so its calls can be told from those of OnA.
    void OnB(int v) {
        got.push_back(-v);
        ev->remove(this, &Listener::OnA);
        ev->remove(this, &Listener::OnB);
    }
};
}  // namespace

TEST(Event, IdentityIsOwnerAndMemberAndRaiseWalksASnapshot) {
    Event<int> e;
    Listener a, b;
    a.ev = b.ev = &e;
    e.add(&a, &Listener::OnB);  // removes a's handlers while the raise runs
    e.add(&a, &Listener::OnA);
    e.add(&b, &Listener::OnA);
    // OnB pushes -1 and removes both of a's handlers, OnA still pushes 1, then b gets 1. The next
    // raise reaches b alone.
    e.raise(1);
    EXPECT_EQ(a.got, (std::vector<int>{-1, 1}));  // the snapshot still calls OnA once
    EXPECT_EQ(b.got, (std::vector<int>{1}));
    e.raise(2);
    EXPECT_EQ(a.got.size(), 2u);
    EXPECT_EQ(b.got.back(), 2);
    e.remove(&b, &Listener::OnB);  // not subscribed: no effect
    EXPECT_EQ(e.size(), 1u);
}

TEST(Log, MarkupIsStrippedOrTurnedIntoAnsi) {
    // An unknown tag such as <x> is kept as text.
    EXPECT_EQ(Log::stripMarkup("<color=#00FF00>ok</color> <b>bold</b> <x>"), "ok bold <x>");
    std::string a = Log::toAnsi("<color=green>go</color>");
    EXPECT_NE(a.find("\x1b[38;2;"), std::string::npos);
    EXPECT_NE(a.find("go"), std::string::npos);
}
