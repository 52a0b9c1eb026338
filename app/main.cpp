// The `knockabout` executable: every module registers its component types,
// loaders, options and hooks here, lowest layer first, before anything runs.
// Nothing registers from a static initialiser, so a static and a shared link
// start the same way.
#include <string_view>

#include "ads/AdsModule.h"
#include "app/KnockaboutModule.h"
#include "engine/animation/AnimationModule.h"
#include "engine/app/App.h"
#include "engine/app/AppModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/content/ContentModule.h"
#include "engine/core/CoreModule.h"
#include "engine/input/InputModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#ifndef __EMSCRIPTEN__
#include "report/ReportCommand.h"
#endif
#include "sdk/SdkModule.h"
#include "shell/ShellModule.h"
#include "telemetry/TelemetryModule.h"

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // A page's run goes on after main returns (the browser calls its frames): the app is never freed.
    engine::App& app = *new engine::App;
#else
    // The telemetry report only reads files: it needs none of the modules.
    if (argc > 1 && std::string_view(argv[1]) == "report") return ReportCommand::main(argc - 1, argv + 1);
    engine::App app;                       // the run: its command line, options and hooks
#endif
    engine::CoreModule::registerAll();     // Transform
    engine::ContentModule::registerAll();  // the scene and template reader
    engine::PlatformModule::registerAll();
    engine::PhysicsModule::registerAll();    // bodies, colliders, joints
    engine::AnimationModule::registerAll();  // animators, rigs; clip and controller loaders
    engine::RenderModule::registerAll();     // renderers, cameras, lights; material, mesh, texture loaders
    engine::UiModule::registerAll();         // canvas, widgets; sprite loader, stretched-sprite check
    engine::AudioModule::registerAll();      // sources; sound loader
    engine::InputModule::registerAll();
    engine::AppModule::registerAll(app);  // engine options, --record/--replay, the window
    SdkModule::registerAll();             // the sandboxes' drawn overlays
    ShellModule::registerAll();           // scene loader, connectivity, rating prompts
    AdsModule::registerAll();             // ad controller, consent, app-open ads
    TelemetryModule::registerAll();       // analytics, remote values, device tiers
    GameModule::registerAll(app);         // the game's components; --autoplay and its hook
    KnockaboutModule::registerAll(app);   // --remote-config
    return app.run(argc, argv);
}
