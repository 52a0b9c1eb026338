/*
 * Copies object trees with Instantiate and checks where the copy's references lead and which
 * values come along. One test builds its tree by hand, the other copies a loaded template after
 * changing it in memory.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Holder.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
using testing_support::Holder;
using testing_support::Mood;
using Clone = EngineFixture;
}  // namespace

TEST_F(Clone, InnerRefsRemapOuterKeptRuntimeStateFresh) {
    SceneObject* outside = make("Outside");
    SceneObject* root = make("Root");
    SceneObject* hand = make("Hand", &root->transform());
    auto* h = root->AddComponent<Holder>();
    h->speed = 3;
    h->mood = Mood::Angry;
    h->inner = &hand->transform();
    h->outer = outside;
    // One ref inside the tree and one outside in the same list: the first must turn to the copy's
    // Hand, the second must stay on Outside.
    h->stats = {{5, hand}, {7, outside}};
    // Set to 99 so that the copy's 0 proves it starts fresh.
    h->runtimeCounter = 99;

    SceneObject* copy = Instantiate(*root);
    auto* c = copy->GetComponent<Holder>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, h);
    EXPECT_EQ(c->speed, 3);
    EXPECT_EQ(c->mood, Mood::Angry);
    EXPECT_EQ(c->inner.get(), &copy->Find("Hand")->transform());
    EXPECT_EQ(c->outer.get(), outside);
    ASSERT_EQ(c->stats.size(), 2u);
    EXPECT_EQ(c->stats[0].friendRef.get(), copy->Find("Hand"));
    EXPECT_EQ(c->stats[1].friendRef.get(), outside);
    EXPECT_EQ(c->runtimeCounter, 0);
}

TEST_F(Clone, TemplateChangedAtRunTimeGivesCopiesWithTheChange) {
    SceneObject* proto = engine->LoadTemplate("Thing");
    ASSERT_NE(proto, nullptr);
    EXPECT_FALSE(proto->activeInHierarchy());
    auto* ph = proto->GetComponent<Holder>();
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(ph->speed, 2.5f);
    EXPECT_EQ(ph->inner.get(), &proto->Find("Arm/Fist")->transform());
    // Changed on the template object, not in its file, so a copy with 9 was made from the live
    // object.
    ph->speed = 9;
    SceneObject* a = Instantiate(*proto);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->GetComponent<Holder>()->speed, 9);
    EXPECT_EQ(a->GetComponent<Holder>()->inner.get(), &a->Find("Arm/Fist")->transform());
}
