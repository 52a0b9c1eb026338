#include "game/autoplay/Autoplay.h"

#include <charconv>
#include <cstdio>

#include "engine/Prelude.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/SavedKeys.h"

namespace {
std::string parseCount(const std::string& v, int& out, int min, const char* what) {
    int x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (ec != std::errc() || p != v.data() + v.size() || x < min)
        return fmt::format("expected {} ({} or more), got '{}'", what, min, v);
    out = x;
    return {};
}

std::vector<Option> autoplayOptions() {
    return {
    {{"--autoplay", "", "a bot plays the game (with --levels N); prints a summary line and exits", "game"},
     [](const std::string&) {
         Autoplay::options().enabled = true;
         App::claimRunLength();
         return std::string();
     }},
    {{"--levels", "N", "levels the autoplay bot completes (default 1)", "game", "--autoplay"},
     [](const std::string& v) { return parseCount(v, Autoplay::options().levels, 1, "a number of levels"); }},
    {{"--weapon", "I", "catalogue index of the weapon the autoplay bot plays with", "game", "--autoplay"},
     [](const std::string& v) { return parseCount(v, Autoplay::options().weapon, 0, "a weapon index"); }},
    {{"--world", "", "with --autoplay: the bot plays world mode only (every building the browser offers) and prints how many buildings it completed", "game"},
     [](const std::string&) {
         Autoplay::options().world = true;
         return std::string();
     }},
    };
}

void onReady(Engine& engine) {
    const AutoplayOptions& o = Autoplay::options();
    if (!o.enabled) {
        if (o.world) {
            std::fprintf(stderr, "--world: only with --autoplay (the bot plays world mode)\n");
            App::requestExit(2);
        }
        return;
    }
    if (CommandLine::has("--replay")) {
        std::fprintf(stderr, "--autoplay: not with --replay (the recording holds the bot's pointer events)\n");
        App::requestExit(2);
        return;
    }
    // The weapon is chosen before the first scene, so the game starts with it
    // and a recording's starting preferences hold it.
    if (o.weapon >= 0) PreferenceStore::of(engine).setInt(SavedKeys::currentWeaponIndex, o.weapon);
    AutoplayBot* bot = Autoplay::Start(engine, o, App::options().seed);
    bot->onFinished = [](AutoplayBot& b) {
        if (!b.failure().empty()) std::fprintf(stderr, "autoplay: %s\n", b.failure().c_str());
        App::setLastLine(b.summary());  // printed as the run ends, after a session's state hash
        App::requestExit(b.exitCode());
    };
}
}  // namespace

void Autoplay::registerOptions() {
    CommandLine::addOptions(autoplayOptions());
    static const char hook = 0;
    App::onEngineReady().remove(&hook);  // registered twice: hooked once
    App::onEngineReady().add(&hook, [](Engine& e) { onReady(e); });
}

AutoplayOptions& Autoplay::options() {
    static AutoplayOptions o;
    return o;
}

AutoplayBot* Autoplay::Start(Engine& engine, const AutoplayOptions& o, uint64_t seed) {
    SceneObject* obj = engine.CreateObject("AutoplayBot");
    engine.DontDestroyOnLoad(obj);
    AutoplayBot* bot = obj->AddComponent<AutoplayBot>();
    bot->levels = o.levels;
    bot->weapon = o.weapon;
    bot->levelTimeLimit = o.levelTimeLimit;
    bot->worldOnly = o.world;
    bot->seed = int(seed & 0x7fffffff);
    return bot;
}
