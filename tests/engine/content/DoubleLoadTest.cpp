// One component type listed twice on an object, its reference list longer
// the second time: the references queued by the first entry pointed into
// list storage the second load freed (a use-after-free write under ASan).
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {
struct Aim {
    Ref<SceneObject> at;
    static void reflect(Reflector<Aim>& r) { r.field("at", &Aim::at); }
};
struct AimList : Component {
    std::vector<Ref<SceneObject>> targets;
    std::vector<Aim> aims;
    static void reflect(Reflector<AimList>& r) { r.field("targets", &AimList::targets).field("aims", &AimList::aims); }
};

struct DoubleLoad : testing_support::EngineFixture {
    TempDir dir;
    engine::EngineConfig config() override {
        engine::TypeRegistry::add<AimList>();  // the scene names it
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "build.json") << R"({"scenes": ["Twice"]})";
        std::ofstream(dir.path / "scenes" / "Twice.json") << R"({"objects": [
            {"name": "A"}, {"name": "B"},
            {"name": "Shooter", "components": [
              {"type": "AimList", "targets": ["A"], "aims": [{"at": "A"}]},
              {"type": "AimList", "targets": ["B", "B", "B", "B"], "aims": [{"at": "B"}, {"at": "B"}, {"at": "B"}]}]}]})";
        auto c = withContent("");
        c.contentDir = dir.str();
        return c;
    }
};
}  // namespace

TEST_F(DoubleLoad, TheSecondEntryEditsTheComponentAndOnlyItsReferencesResolve) {
    EXPECT_TRUE(CheckContent(dir.str()).empty());
    ASSERT_TRUE(engine->LoadSceneNow("Twice"));
    auto* list = engine->FindObject("Shooter")->GetComponent<AimList>();
    ASSERT_NE(list, nullptr);
    SceneObject* b = engine->FindObject("B");
    ASSERT_EQ(list->targets.size(), 4u);
    for (auto& t : list->targets) EXPECT_EQ(t.get(), b);
    ASSERT_EQ(list->aims.size(), 3u);
    for (auto& a : list->aims) EXPECT_EQ(a.at.get(), b);
}
