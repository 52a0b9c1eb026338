// Content saved while an engine runs: templates rebuilt behind the refs
// their users hold, settings sections replaced, and a broken save keeping
// the running content with its errors listed until the file is mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentReload.h"
#include "engine/content/FileWatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Holder.h"

using namespace engine;
using testing_support::Holder;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {
// The starting template. Its inner path leads to Fist under Arm, and Tail is there so that a later
// save can leave it out.
const char* kThing = R"({"name": "Thing",
  "components": [{"type": "Holder", "speed": 2.5, "inner": "Arm/Fist"}],
  "children": [{"name": "Arm", "children": [{"name": "Fist"}]}, {"name": "Tail"}]})";
// Box embeds Thing by name, so a change to Thing's file has to reach Box as well, though Box's own
// file stays the same.
const char* kBox = R"({"name": "Box", "children": [{"template": "Thing", "name": "Inside"}]})";

// Gives each test a content folder of its own and records what the reload reports: names of
// rebuilt templates, replaced sections, log lines and a count of error changes. Tests save a file
// and hand its relative path to apply() themselves, so only the watch test depends on file
// notifications.
class ContentReloadTest : public testing_support::EngineFixture {
protected:
    // The files are written before the config naming their folder is returned, so an engine
    // started from it finds them in place. The audio section is also passed in the config, with
    // the same volume of 0.5 as its file.
    EngineConfig config() override {
        save("resources/Thing.json", kThing);
        save("resources/more/Box.json", kBox);
        save("settings/audio.json", R"({"volume": 0.5})");
        EngineConfig c;
        c.contentDir = dir.str();
        c.settings["audio"] = {{"volume", 0.5}};
        return c;
    }
    // The base SetUp goes first because ContentReload::of() needs the engine it leaves behind.
    void SetUp() override {
        EngineFixture::SetUp();
        reload = &ContentReload::of(*engine);
        reload->templateReloaded.add(this, [this](const std::string& n) { rebuilt.push_back(n); });
        reload->settingsReloaded.add(this, [this](const std::string& s) { sections.push_back(s); });
        reload->errorsChanged.add(this, [this] { ++errorChanges; });
        Log::onMessage().add(this, [this](const std::string& m, LogKind) { log.push_back(m); });
    }
    // The log signal is reached through a static call, not through the engine, so the handler
    // capturing this test has to come off before the test object goes away.
    void TearDown() override {
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    // The stream is a temporary, closed at the end of its statement, so the whole text is written
    // out before a following apply() reads the file.
    void save(const std::string& rel, const std::string& text) {
        fs::create_directories((dir.path / rel).parent_path());
        std::ofstream(dir.path / rel) << text;
    }
    // The full path, as log and error lines print it; apply() takes the path relative to the
    // content folder instead.
    std::string path(const std::string& rel) const { return (dir.path / rel).string(); }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // A null object gives a null holder, so a failed load or Find shows up in the test's null
    // check instead of crashing here.
    static Holder* holder(SceneObject* o) { return o ? o->GetComponent<Holder>() : nullptr; }

    TempDir dir;
    ContentReload* reload = nullptr;
    std::vector<std::string> rebuilt, sections, log;
    int errorChanges = 0;
};
}  // namespace

TEST_F(ContentReloadTest, TemplateRebuildsBehindTheRefsItsUsersHold) {
    SceneObject* first = engine->LoadTemplate("Thing");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(engine->LoadTemplate("Box"), nullptr);
    // One user of each kind is set up before the save: a template ref, a ref to a component, and
    // refs to a child that stays and a child that goes.
    TemplateRef user{"Thing", Ref<SceneObject>(first)};
    Ref<Holder> holderRef(holder(first));
    Ref<SceneObject> arm(first->Find("Arm"));
    Ref<SceneObject> tail(first->Find("Tail"));

    // Faster, its inner ref moved to a new child, the tail gone.
    save("resources/Thing.json", R"({"name": "Thing",
      "components": [{"type": "Holder", "speed": 9, "inner": "Arm/Hand"}],
      "children": [{"name": "Arm", "children": [{"name": "Hand"}]}]})");
    reload->apply({"resources/Thing.json"});

    ASSERT_TRUE(user);
    // The rebuild makes a new object, so from here on the raw pointer is only compared as an
    // address and not followed.
    EXPECT_NE(user.get(), first);
    EXPECT_EQ(engine->LoadTemplate("Thing"), user.get());
    ASSERT_NE(holder(user.get()), nullptr);
    EXPECT_EQ(holder(user.get())->speed, 9);
    EXPECT_EQ(holderRef.get(), holder(user.get()));
    ASSERT_TRUE(arm);
    // The ref was taken from the old tree's Arm, yet it now reads as the Arm whose parent is the
    // new root.
    EXPECT_EQ(&arm->transform().parent()->gameObject(), user.get());
    EXPECT_FALSE(tail) << "an object the new file lacks reads as gone";
    // The new tree's own refs reach the new tree, in the template and its copies.
    ASSERT_TRUE(holder(user.get())->inner);
    EXPECT_EQ(holder(user.get())->inner->gameObject().name(), "Hand");
    EXPECT_EQ(&holder(user.get())->inner->parent()->gameObject(), arm.get());
    SceneObject* copy = engine->Instantiate(*user.get());
    ASSERT_NE(holder(copy), nullptr);
    EXPECT_EQ(holder(copy)->speed, 9);
    ASSERT_TRUE(holder(copy)->inner);
    // Two steps up from Hand, through Arm, is the copy itself: the copy's inner ref points into
    // its own tree and not into the template's.
    EXPECT_EQ(&holder(copy)->inner->parent()->parent()->gameObject(), copy);
    // The loaded template that embeds it is built again around the new copy.
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"Thing", "Box"}));
    // Box is fetched again by name, since it was rebuilt too and a pointer from before the save
    // would be stale.
    SceneObject* inside = engine->LoadTemplate("Box")->Find("Inside");
    ASSERT_NE(holder(inside), nullptr);
    EXPECT_EQ(holder(inside)->speed, 9);
    EXPECT_TRUE(logged("content reloaded: " + path("resources/Thing.json")));
    EXPECT_TRUE(logged("content reloaded: " + path("resources/more/Box.json")));
    EXPECT_FALSE(reload->hasErrors());
}

// Each case fails in its own way: a value of the wrong type, an unknown field, an unknown
// component on a child, and text cut off in the middle. The last has an empty error part, so only
// the file name and colon are checked and the parser's wording is left open.
TEST_F(ContentReloadTest, BrokenSaveKeepsTheRunningTemplateAndListsItsErrorsUntilMended) {
    struct Case {
        const char* doc;
        const char* error;  // part of the error line past the file name
    };
    const Case cases[] = {
        {R"({"name": "Thing", "components": [{"type": "Holder", "speed": "fast"}]})", "Thing: Holder.speed: expected a number"},
        {R"({"name": "Thing", "components": [{"type": "Holder", "sped": 3}]})", "Thing: Holder.sped: unknown field"},
        {R"({"name": "Thing", "children": [{"name": "Arm", "components": [{"type": "Nope"}]}]})", "Thing/Arm: Nope"},
        {R"({"name": "Thing", )", ""},
    };
    SceneObject* running = engine->LoadTemplate("Thing");
    ASSERT_NE(running, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Counted afresh for each case, because a new broken save replaces the errors of the one
        // before and must signal exactly one change.
        int changesBefore = errorChanges;
        save("resources/Thing.json", c.doc);
        reload->apply({"resources/Thing.json"});
        EXPECT_EQ(engine->LoadTemplate("Thing"), running);
        EXPECT_EQ(holder(running)->speed, 2.5f);
        ASSERT_TRUE(reload->hasErrors());
        auto lines = reload->errorLines();
        std::string want = path("resources/Thing.json") + ": " + c.error;
        // rfind with position 0 matches only at the start of the line, so the line may go on after
        // the expected part.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(want, 0) == 0; }))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(errorChanges, changesBefore + 1);
        EXPECT_TRUE(rebuilt.empty());
    }
    EXPECT_TRUE(logged("content not reloaded: " + path("resources/Thing.json") + " (1 error); the running content is kept"));
    save("resources/Thing.json", kThing);
    reload->apply({"resources/Thing.json"});
    EXPECT_FALSE(reload->hasErrors());
    // One change for each of the 4 broken saves and one for the mended file, 5 in all.
    EXPECT_EQ(errorChanges, int(std::size(cases)) + 1);
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"Thing"})) << "Box was never loaded here";
}

// The clash is over the name inside the file: the second file lies in another folder, so the paths
// differ while both say Thing.
TEST_F(ContentReloadTest, ASecondTemplateOfTheSameNameIsRefusedNotSwappedIn) {
    SceneObject* running = engine->LoadTemplate("Thing");
    ASSERT_NE(running, nullptr);
    save("resources/more/Thing.json", R"({"name": "Thing", "components": [{"type": "Holder", "speed": 7}]})");
    reload->apply({"resources/more/Thing.json"});
    EXPECT_EQ(engine->LoadTemplate("Thing"), running);
    EXPECT_EQ(holder(running)->speed, 2.5f);
    ASSERT_EQ(reload->errorLines().size(), 1u);
    EXPECT_EQ(reload->errorLines()[0], path("resources/more/Thing.json") + ": a second template named \"Thing\" (the first is " +
                                           path("resources/Thing.json") + "); names are unique across folders");
    // The first file's own saves still apply; removing the second clears its error.
    save("resources/Thing.json", R"({"name": "Thing", "components": [{"type": "Holder", "speed": 3}]})");
    fs::remove(dir.path / "resources/more/Thing.json");
    // A removed file is passed to apply() by its path just like a saved one, and both changes go
    // in one call.
    reload->apply({"resources/Thing.json", "resources/more/Thing.json"});
    EXPECT_EQ(holder(engine->LoadTemplate("Thing"))->speed, 3);
    EXPECT_FALSE(reload->hasErrors());
}

// The file gives volume 0.8 and the overlay adds musicVolume 0.1, so the new section must hold
// both; taking the file alone would lose the overlay's value.
TEST_F(ContentReloadTest, SettingsSectionIsReplacedWithTheOverlayKept) {
    reload->setSettingsOverlay({{"audio", {{"musicVolume", 0.1}}}});
    save("settings/audio.json", R"({"volume": 0.8})");
    reload->apply({"settings/audio.json"});
    EXPECT_EQ(engine->settings("audio"), (nlohmann::json{{"volume", 0.8}, {"musicVolume", 0.1}}));
    EXPECT_EQ(sections, (std::vector<std::string>{"audio"}));
    // Broken: the section stays, and the file is named.
    save("settings/audio.json", "[1]");
    reload->apply({"settings/audio.json"});
    // The text [1] parses as JSON but is an array, so the section keeps the 0.8 from the last good
    // save.
    EXPECT_EQ(engine->settings("audio")["volume"], 0.8);
    ASSERT_EQ(reload->errorLines().size(), 1u);
    EXPECT_EQ(reload->errorLines()[0], path("settings/audio.json") + ": expected an object of settings, got [1]");
    EXPECT_EQ(sections.size(), 1u);
}

TEST_F(ContentReloadTest, WatchAppliesASaveAtTheNextFrames) {
    if (!FileWatcher::supported()) GTEST_SKIP() << "no file notifications on this platform";
    SceneObject* running = engine->LoadTemplate("Thing");
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(reload->watch());
    // Files written before the watch began must not count as saves, so these quiet frames rebuild
    // nothing.
    frames(3);
    EXPECT_TRUE(rebuilt.empty());
    // Saved the way many editors do it, written under a scratch name and renamed over the real
    // file, so the content file is never seen half written.
    save("resources/Thing.json.tmp", R"({"name": "Thing", "components": [{"type": "Holder", "speed": 4}]})");
    fs::rename(dir.path / "resources/Thing.json.tmp", dir.path / "resources/Thing.json");
    frames(2);  // the save, then a quiet frame
    EXPECT_EQ(holder(engine->LoadTemplate("Thing"))->speed, 4);
    EXPECT_EQ(rebuilt.front(), "Thing");
}

// Needs no engine: sourceCheckout() is asked about folders laid out by hand. Where notifications
// are unsupported the answer is expected to be false even for a proper checkout.
TEST(ContentReloadCheckout, ASourceCheckoutsContentIsWatchedByDefault) {
    TempDir repo;
    fs::create_directories(repo.path / "content");
    fs::create_directories(repo.path / "elsewhere" / "content");
    std::ofstream(repo.path / "CMakeLists.txt") << "project(x)\n";
    fs::create_directories(repo.path / ".git");
    std::ofstream(repo.path / "elsewhere" / "CMakeLists.txt") << "";
    EXPECT_EQ(ContentReload::sourceCheckout((repo.path / "content").string()), FileWatcher::supported());
    // With a trailing slash, std::filesystem sees an empty last name, so this spelling of the same
    // folder is checked on its own.
    EXPECT_EQ(ContentReload::sourceCheckout((repo.path / "content").string() + "/"), FileWatcher::supported());
    EXPECT_FALSE(ContentReload::sourceCheckout((repo.path / "elsewhere" / "content").string())) << "no .git beside it";
    EXPECT_FALSE(ContentReload::sourceCheckout(repo.str())) << "not a content folder";
    // The project's real content folder; the expected answer depends on .git being there, so the
    // test also holds for sources unpacked without it.
    EXPECT_EQ(ContentReload::sourceCheckout(KB_CONTENT_DIR),
              FileWatcher::supported() && fs::exists(fs::path(KB_CONTENT_DIR) / "../.git"));
}
