/*
 * Checks how an opponent's face set is placed and which face it shows. The fixture spawns an
 * opponent, and after one frame its manager should be a copy under the head with a single idle
 * face active. From there the tests call the manager directly, mark the opponent dead or run a
 * coroutine, then compare currentExpression with the idle, pain and dead lists. Counting active
 * faces over all three lists shows that the previous face was hidden and not merely covered by the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/opponents/ExpressionsManager.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace {
int shown(const std::vector<Ref<SceneObject>>& faces) {
    int n = 0;
    // A null reference adds nothing. The face's own switch is read, not whether its parents are
    // active, so a face under a hidden set can still count.
    for (auto& f : faces) n += f && f->activeSelf();
    return n;
}
int shownAll(ExpressionsManager* m) {
    return shown(m->idleExpressions) + shown(m->painExpressions) + shown(m->deadExpressions);
}
bool contains(const std::vector<Ref<SceneObject>>& faces, const Ref<SceneObject>& f) {
    for (auto& x : faces)
        if (x == f) return true;
    return false;
}
}  // namespace

using ExpressionsTest = OpponentFixture;

TEST_F(ExpressionsTest, TheFaceSetGoesUnderTheHeadAndShowsOneIdleFace) {
    OpponentScript* o = spawn();
    frames(1);
    ExpressionsManager* m = o->expressionsManager.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->transform().parent(), &o->expressionsHead->transform()) << "the copy sits on the head";
    EXPECT_TRUE(m->gameObject().activeInHierarchy());
    EXPECT_EQ(shownAll(m), 1);
    EXPECT_TRUE(contains(m->idleExpressions, m->currentExpression));
    // Inactive sets are included, so a hidden leftover beside the copy would fail here.
    EXPECT_EQ(o->GetComponentsInChildren<ExpressionsManager>(true).size(), 1u) << "one face set per opponent";
    // The template keeps its hidden set for the next copy.
    SceneObject* proto = Resources::Load("Opponent");
    ASSERT_NE(proto, nullptr);
    SceneObject* kept = proto->Find("FaceSet");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->activeSelf());
}

TEST_F(ExpressionsTest, AFaceSetFromOutsideTheOpponentIsCopied) {
    OpponentScript* o = spawn();
    SceneObject* shared = make("SharedFaces");
    SceneObject* face = make("Face", &shared->transform());
    face->SetActive(false);
    auto* m = shared->AddComponent<ExpressionsManager>();
    m->showOnAwake = false;
    m->idleExpressions = {face};
    // Assigned before the first frame runs, so the opponent finds the outside set when it sets up
    // its face.
    o->expressionsManager = m;
    frames(1);
    ASSERT_TRUE(o->expressionsManager);
    EXPECT_NE(o->expressionsManager.get(), m) << "the opponent got its own copy";
    EXPECT_EQ(o->expressionsManager->transform().parent(), &o->expressionsHead->transform());
    EXPECT_EQ(shared->transform().parent(), nullptr) << "the shared set stays where it was";
}

TEST_F(ExpressionsTest, EachExpressionReplacesTheLast) {
    OpponentScript* o = spawn();
    frames(1);
    ExpressionsManager* m = o->expressionsManager.get();
    ASSERT_NE(m, nullptr);
    // Pairs each call with the list its face must come from. Pain comes round again after dead, so
    // the change is tested in both directions.
    struct Case {
        const char* name;
        void (ExpressionsManager::*show)();
        std::vector<Ref<SceneObject>> ExpressionsManager::*set;
    } cases[] = {{"pain", &ExpressionsManager::ShowGrabingExpression, &ExpressionsManager::painExpressions},
                 {"dead", &ExpressionsManager::ShowDeadExpression, &ExpressionsManager::deadExpressions},
                 {"pain again", &ExpressionsManager::ShowGrabingExpression, &ExpressionsManager::painExpressions}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each case, right before the call, so that nothing but the expression
        // change lies between the two states compared.
        RandomState before = engine->randomState();
        (m->*c.show)();
        EXPECT_EQ(shownAll(m), 1);
        EXPECT_TRUE(contains(m->*c.set, m->currentExpression));
        EXPECT_TRUE(m->currentExpression->activeSelf());
        EXPECT_TRUE(std::equal(std::begin(before.s), std::end(before.s), engine->randomState().s))
            << "a face is drawn from the looks stream, never the game's";
    }
}

TEST_F(ExpressionsTest, AnOpponentCountedDownShowsADeadFace) {
    OpponentScript* o = spawn();
    frames(1);
    ExpressionsManager* m = o->expressionsManager.get();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(contains(m->idleExpressions, m->currentExpression));
    // No frame runs after this call, so the dead face must already be showing when it returns.
    EXPECT_TRUE(o->MarkDead());
    EXPECT_TRUE(contains(m->deadExpressions, m->currentExpression));
    EXPECT_EQ(shownAll(m), 1);
}

TEST_F(ExpressionsTest, ExpressingIdleShowsAnIdleFaceThenHidesIt) {
    OpponentScript* o = spawn();
    frames(1);
    ExpressionsManager* m = o->expressionsManager.get();
    ASSERT_NE(m, nullptr);
    // Starts from a dead face, so that the later switch to an idle one can be seen.
    m->ShowDeadExpression();
    m->StartCoroutine(m->ExpressingIdle());
    // Brackets the switch: still dead at 0.9 s, idle by 1.1 s. The last wait reaches 3.1 s, when
    // no face may be left active.
    seconds(0.9);
    EXPECT_TRUE(contains(m->deadExpressions, m->currentExpression));
    seconds(0.2);
    EXPECT_TRUE(contains(m->idleExpressions, m->currentExpression));
    EXPECT_EQ(shownAll(m), 1);
    seconds(2.0);
    EXPECT_EQ(shownAll(m), 0) << "the face is hidden at the end";
}

TEST_F(ExpressionsTest, WithoutShowOnAwakeNoFaceShowsUntilAsked) {
    SceneObject* set = make("Faces");
    // Kept inactive while it is built, so showOnAwake and the face list are already set when the
    // set is switched on below.
    set->SetActive(false);
    SceneObject* a = make("A", &set->transform());
    SceneObject* b = make("B", &set->transform());
    a->SetActive(false);
    b->SetActive(false);
    auto* m = set->AddComponent<ExpressionsManager>();
    m->showOnAwake = false;
    m->idleExpressions = {a, b};
    set->SetActive(true);
    EXPECT_FALSE(a->activeSelf() || b->activeSelf());
    m->SetExpression(m->idleExpressions);
    // Two unequal flags mean exactly one face is active, whichever of the two was drawn.
    EXPECT_NE(a->activeSelf(), b->activeSelf());
}
