/*
 * Loads content two ways: a scene goes through a running engine and its objects are inspected,
 * while a folder goes through CheckContent and comes back as a list of errors. Component types are
 * known by registered name in both, so the Holder type is looked up by string. Its field is then
 * read as JSON, with no C++ definition needed here.
 */
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
struct Holder2Probe {};
using Content = EngineFixture;
}  // namespace

TEST_F(Content, SceneWithTemplateInstancesOverridesAndRefs) {
    ASSERT_TRUE(engine->LoadSceneNow("Small"));
    SceneObject* player = engine->FindObject("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 3);
    EXPECT_EQ(player->transform().position(), Vec3(1, 2, 3));
    EXPECT_TRUE(engine->activeScene().settings()["render"]["fog"].get<bool>());
    SceneObject* thing = engine->FindObject("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->transform().position(), Vec3(0, 0, 5));
    EXPECT_FALSE(thing->Find("Arm")->activeSelf());
    // The instance's own component was edited, and its inner ref points into the copy.
    auto& holderType = *TypeRegistry::find("Holder");
    Component* h = thing->GetComponent(holderType);
    ASSERT_NE(h, nullptr);
    Json saved;
    // The field writes its value into a Json from the address fromComponent returns, so the value
    // can be compared as a plain number.
    holderType.findField("speed")->save(holderType.fromComponent(h), saved);
    EXPECT_EQ(saved.get<float>(), 7);
}

TEST(ContentCheck, ReportsEveryErrorWithFilePathAndField) {
    auto errors = CheckContent(std::string(KB_TEST_FIXTURES) + "/bad");
    std::vector<std::string> texts;
    for (auto& e : errors) texts.push_back(e.text());
    // Matches substrings, so an expectation fixes the path and wording it names but neither the
    // order of the errors nor their total.
    auto has = [&](const std::string& needle) {
        for (auto& t : texts)
            if (t.find(needle) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Broken.json: Player: Holder.speeed: unknown field")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("Holder.mood: unknown value \"Furious\" (expected one of Calm, Angry)"));
    EXPECT_TRUE(has("Holder.outer: unresolved reference \"Nowhere\""));
    EXPECT_TRUE(has("Other: NoSuchType: unknown component type"));
    EXPECT_TRUE(has("Bad.json: Bad: Holder.speed: expected a number"));
}
