/*
 * Turns command-line flags into a running bot, and the bot's result into the program's exit code.
 * Registration creates one shared options struct; the option handlers fill it during parsing, and
 * the engine-ready hook reads it and either refuses a bad combination with exit code 2 or starts
 * the bot. When the bot finishes, its callback hands the summary and exit code to the app.
 */
#include "game/autoplay/Autoplay.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "engine/Prelude.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/SavedKeys.h"

namespace {
// Returns an empty string on success, else the message, leaving out untouched. The whole text must
// be a number: 3x stops at the x and is refused, as are empty text and values too big for int. The
// bot itself checks the weapon index against the catalogue's size.
std::string parseCount(const std::string& v, int& out, int min, const char* what) {
    int x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (ec != std::errc() || p != v.data() + v.size() || x < min)
        return fmt::format("expected {} ({} or more), got '{}'", what, min, v);
    out = x;
    return {};
}

using Options = std::shared_ptr<AutoplayOptions>;

std::vector<Option> autoplayOptions(App& app, const Options& o) {
    return {
        {{"--autoplay", "", "a bot plays the game (with --levels N); prints a summary line and exits", "game"},
         [&app, o](const std::string&) {
             o->enabled = true;
             app.claimRunLength();
             return std::string();
         }},
        {{"--levels", "N", "levels the autoplay bot completes (default 1)", "game", "--autoplay"},
         [o](const std::string& v) { return parseCount(v, o->levels, 1, "a number of levels"); }},
        {{"--weapon", "I", "catalogue index of the weapon the autoplay bot plays with", "game", "--autoplay"},
         [o](const std::string& v) { return parseCount(v, o->weapon, 0, "a weapon index"); }},
        {{"--world", "",
          "with --autoplay: the bot plays world mode only (every building the browser offers) and prints how many buildings it "
          "completed",
          "game"},
         [o](const std::string&) {
             o->world = true;
             return std::string();
         }},
    };
}

void onReady(App& app, Engine& engine, const AutoplayOptions& o) {
    if (!o.enabled) {
        // Tested after parsing, so --world may stand before or after --autoplay on the command
        // line.
        if (o.world) {
            std::fprintf(stderr, "--world: only with --autoplay (the bot plays world mode)\n");
            app.requestExit(2);
        }
        return;
    }
    if (app.commandLine().has("--replay")) {
        std::fprintf(stderr, "--autoplay: not with --replay (the recording holds the bot's pointer events)\n");
        app.requestExit(2);
        return;
    }
    // The weapon is chosen before the first scene, so the game starts with it
    // and a recording's starting preferences hold it.
    if (o.weapon >= 0) PreferenceStore::of(engine).setInt(SavedKeys::currentWeaponIndex, o.weapon);
    AutoplayBot* bot = Autoplay::Start(engine, o, app.options().seed);
    // The callback holds the app by reference, so the app has to outlive the bot.
    bot->onFinished = [&app](AutoplayBot& b) {
        if (!b.failure().empty()) std::fprintf(stderr, "autoplay: %s\n", b.failure().c_str());
        app.setLastLine(b.summary());  // printed as the run ends, after a session's state hash
        app.requestExit(b.exitCode());
    };
}
}  // namespace

void Autoplay::registerOptions(App& app) {
    if (app.commandLine().knows("--autoplay")) return;  // registered already
    // Filled while the command line is parsed, read once the engine is ready;
    // the handlers and the hook share it, and the app owns them.
    auto o = std::make_shared<AutoplayOptions>();
    app.commandLine().addOptions(autoplayOptions(app, o));
    // The options' address is the hook's key, and the captured o keeps that address in use.
    app.onEngineReady().add(o.get(), [&app, o](Engine& e) { onReady(app, e, *o); });
}

AutoplayBot* Autoplay::Start(Engine& engine, const AutoplayOptions& o, uint64_t seed) {
    SceneObject* obj = engine.CreateObject("AutoplayBot");
    engine.DontDestroyOnLoad(obj);
    AutoplayBot* bot = obj->AddComponent<AutoplayBot>();
    bot->levels = o.levels;
    bot->weapon = o.weapon;
    bot->levelTimeLimit = o.levelTimeLimit;
    bot->worldOnly = o.world;
    // Keeps the low 31 bits, so the int is never negative: 0x80000005 becomes 5. It must be set
    // before the bot's Start, which seeds the random generator from it.
    bot->seed = int(seed & 0x7fffffff);
    return bot;
}
