// Two complete headless games in one process, each with its own data
// folder, stepped frame by frame in turn: each must end exactly as it does
// alone (the same physics state hash, the same summary line). One plays
// normal levels from the start, the other starts at level 19 and visits
// world mode, so a piece of state the two shared would show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/Prelude.h"
#include "engine/core/JsonDocument.h"
#include "engine/physics/Physics.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/SavedKeys.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::TempDir;

// The shipped service settings, a section per file, as the program reads them.
nlohmann::json shippedSettings() {
    nlohmann::json out = nlohmann::json::object();
    std::string error;
    for (auto& f : std::filesystem::directory_iterator(std::filesystem::path(KB_CONTENT_DIR) / "settings"))
        if (f.path().extension() == ".json") {
            EXPECT_TRUE(JsonDocument::readFile(f.path().string(), out[f.path().stem().string()], error)) << error;
        }
    return out;
}

struct Plan {
    int levels;
    uint64_t seed;
    int startLevel;  // saved level number before the first scene; 1: a first launch
    int startIndex;
};

class Game {
public:
    explicit Game(const Plan& p) {
        EngineConfig cfg;
        cfg.contentDir = KB_CONTENT_DIR;
        cfg.dataDir = dir_.str();
        cfg.settings = shippedSettings();
        engine_ = std::make_unique<Engine>(cfg);
        Random::InitState(p.seed);
        if (p.startLevel > 1) {
            PreferenceStore::SetInt(SavedKeys::levleNo_UI, p.startLevel);
            PreferenceStore::SetInt(SavedKeys::levelNo, p.startIndex);
        }
        AutoplayOptions o;
        o.enabled = true;
        o.levels = p.levels;
        AutoplayBot* bot = Autoplay::Start(*engine_, o, p.seed);
        bot->onFinished = [this](AutoplayBot& b) {
            finished_ = true;
            code_ = b.exitCode();
            summary_ = b.summary();
        };
        EXPECT_TRUE(engine_->LoadSceneNow(engine_->buildOrder().at(0)));
    }
    // One frame; the hash is taken as the program takes it, after the frame
    // that finished the run.
    void step() {
        if (done()) return;
        engine_->Step();
        if (finished_) {
            engine_->makeCurrent();
            hash_ = Physics::StateHash();
        }
    }
    bool done() const { return finished_ || engine_->frameCount() >= kFrameLimit; }
    void end() {
        engine_->makeCurrent();
        engine_->SendApplicationQuit();
        engine_.reset();
    }

    static constexpr long kFrameLimit = 600L * 60;  // ten minutes of game
    bool finished_ = false;
    int code_ = -1;
    std::string summary_;
    uint64_t hash_ = 0;

private:
    TempDir dir_;
    std::unique_ptr<Engine> engine_;
};

struct Result {
    bool finished;
    int code;
    std::string summary;
    uint64_t hash;
};
Result resultOf(const Game& g) { return {g.finished_, g.code_, g.summary_, g.hash_}; }

Result alone(const Plan& p) {
    Game g(p);
    while (!g.done()) g.step();
    Result r = resultOf(g);
    g.end();
    return r;
}

}  // namespace

TEST(Autoplay, TwoGamesInOneProcess) {
    const Plan plans[2] = {{3, 41, 1, 0}, {2, 9, 19, 6}};
    Result solo[2] = {alone(plans[0]), alone(plans[1])};
    for (const Result& r : solo) {
        ASSERT_TRUE(r.finished) << "a game alone never finished";
        EXPECT_EQ(r.code, 0) << r.summary;
    }
    EXPECT_NE(solo[1].summary.find(", buildings: 1 completed"), std::string::npos) << "the second game visits world mode";

    Game a(plans[0]);
    Game b(plans[1]);
    while (!a.done() || !b.done()) {
        a.step();
        b.step();
    }
    Result both[2] = {resultOf(a), resultOf(b)};
    a.end();
    b.end();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the first game" : "the second game");
        EXPECT_TRUE(both[i].finished);
        EXPECT_EQ(both[i].summary, solo[i].summary);
        EXPECT_EQ(both[i].hash, solo[i].hash) << "the physics state hash";
    }
}
