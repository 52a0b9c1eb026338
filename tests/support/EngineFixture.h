#pragma once
// A scene with a manual clock that runs N frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"

namespace testing_support {

// An engine's config on the test fixtures, for tests that make several engines.
inline engine::EngineConfig fixtureConfig() {
    engine::EngineConfig c;
    c.contentDir = KB_TEST_FIXTURES;
    return c;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<engine::Engine>(config()); }
    void TearDown() override { engine.reset(); }
    virtual engine::EngineConfig config() { return withContent(KB_TEST_FIXTURES); }
    // For fixtures that override config(): the game's shipped content.
    static engine::EngineConfig shippedContent() { return withContent(KB_CONTENT_DIR); }
    static engine::EngineConfig withContent(const char* dir) {
        engine::EngineConfig c;
        c.contentDir = dir;
        return c;
    }
    void frames(int n) { engine->RunFrames(n); }
    // Runs frames until `seconds` of real time have passed (60 frames a second).
    void seconds(double s) { engine->RunFor(s); }
    engine::SceneObject* make(const std::string& name, engine::Transform* parent = nullptr) {
        return engine->CreateObject(name, parent);
    }
    std::unique_ptr<engine::Engine> engine;
};

// A fresh temporary folder removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "kbtest-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

}  // namespace testing_support
