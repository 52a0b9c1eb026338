// FindObjectOfType and FindObjectsOfType answer from an index by type: the
// answers must stay those of a walk over every component in creation order,
// across derived types, removals, compaction and types first seen late.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
struct Shape : Component {
    int id = 0;
    static void reflect(Reflector<Shape>&) {}
};
struct Round : Shape {
    static void reflect(Reflector<Round>& r) { r.base<Shape>(); }
};
struct Square : Shape {
    static void reflect(Reflector<Square>& r) { r.base<Shape>(); }
};
struct Late : Shape {  // only ever made after Shape lookups have run
    static void reflect(Reflector<Late>& r) { r.base<Shape>(); }
};

class TypeLookup : public EngineFixture {
protected:
    template <class T>
    T* add(int id) {
        auto* c = make("O" + std::to_string(id))->AddComponent<T>();
        c->id = id;
        return c;
    }
    template <class T>
    std::vector<int> ids(bool inactive = false) {
        std::vector<int> out;
        for (T* c : FindObjectsOfType<T>(inactive)) out.push_back(c->id);
        return out;
    }
    template <class T>
    int first(bool inactive = false) {
        T* c = FindObjectOfType<T>(inactive);
        return c ? c->id : -1;
    }
};
}  // namespace

TEST_F(TypeLookup, DerivedTypesComeInCreationOrder) {
    add<Square>(1);
    add<Round>(2);
    add<Shape>(3);
    add<Square>(4);
    EXPECT_EQ(ids<Shape>(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ids<Round>(), (std::vector<int>{2}));
    EXPECT_EQ(first<Shape>(), 1);
    EXPECT_EQ(first<Round>(), 2);
    EXPECT_EQ(first<Late>(), -1);
    // A type first made after the lookups above is found by them from then on.
    add<Late>(5);
    EXPECT_EQ(ids<Shape>(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(first<Late>(), 5);
}

TEST_F(TypeLookup, RemovalsCompactionAndInactiveObjects) {
    Square* s1 = add<Square>(1);
    Round* r2 = add<Round>(2);
    add<Square>(3);
    s1->gameObject().SetActive(false);
    EXPECT_EQ(first<Shape>(), 2);
    EXPECT_EQ(first<Shape>(true), 1);
    EXPECT_EQ(ids<Square>(true), (std::vector<int>{1, 3}));
    // Gone from the answers at once, before the end of the frame frees it.
    Destroy(&r2->gameObject());
    EXPECT_EQ(ids<Shape>(), (std::vector<int>{3}));
    frames(1);
    EXPECT_EQ(ids<Shape>(true), (std::vector<int>{1, 3}));
    // After compaction: new ones still come last, removed ones stay gone.
    add<Round>(4);
    Destroy(s1);
    frames(1);
    add<Square>(5);
    EXPECT_EQ(ids<Shape>(true), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(first<Square>(true), 3);
    // A disabled component is found only when inactive ones are asked for.
    FindObjectOfType<Square>()->setEnabled(false);
    EXPECT_EQ(first<Square>(), 5);
}

// A walk of a subtree skips types the index holds none of: its answers must
// stay those of the full walk, for what the index does not hold (templates,
// every object's Transform) as for what it does.
TEST_F(TypeLookup, ChildLookupsAgreeWithTheWalk) {
    SceneObject* root = make("Root");
    SceneObject* a = make("A", &root->transform());
    SceneObject* b = make("B", &a->transform());
    auto childIds = [](const SceneObject& o, bool inactive = false) {
        std::vector<int> out;
        for (Shape* s : o.GetComponentsInChildren<Shape>(inactive)) out.push_back(s->id);
        return out;
    };
    EXPECT_TRUE(childIds(*root).empty());
    EXPECT_EQ(root->GetComponentInChildren<Shape>(), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Transform>().size(), 3u);  // never indexed, always there
    // Hierarchy order, not creation order; the first is the walk's first.
    b->AddComponent<Round>()->id = 1;
    a->AddComponent<Square>()->id = 2;
    EXPECT_EQ(childIds(*root), (std::vector<int>{2, 1}));
    EXPECT_EQ(root->GetComponentInChildren<Shape>()->id, 2);
    // Gone at once when destroyed; a disabled one is still a child's.
    Destroy(a->GetComponent<Square>());
    b->GetComponent<Round>()->setEnabled(false);
    EXPECT_EQ(childIds(*root), (std::vector<int>{1}));
    frames(1);
    b->SetActive(false);
    EXPECT_TRUE(childIds(*root).empty());
    EXPECT_EQ(childIds(*root, true), (std::vector<int>{1}));
    // A template's components are in no index, and its walk still finds them.
    Destroy(b);
    frames(1);
    SceneObject* proto = engine->NewDetachedObject("Proto", true);
    proto->AddComponent<Late>()->id = 3;
    EXPECT_EQ(childIds(*proto), (std::vector<int>{3}));
    EXPECT_TRUE(childIds(*root, true).empty());
}
