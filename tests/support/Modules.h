#pragma once
// Registers every module a test, benchmark or fuzz program links, in the
// order the game's main does (CMake defines KB_LINKS_<module> for each one
// linked). Registering twice is harmless, so a test may call it again.
// Options and hooks go into the App given, else into one the program keeps.
#ifdef KB_LINKS_engine_core
#include "engine/core/CoreModule.h"
#endif
#ifdef KB_LINKS_engine_content
#include "engine/content/ContentModule.h"
#endif
#ifdef KB_LINKS_engine_platform
#include "engine/platform/PlatformModule.h"
#endif
#ifdef KB_LINKS_engine_physics
#include "engine/physics/PhysicsModule.h"
#endif
#ifdef KB_LINKS_engine_animation
#include "engine/animation/AnimationModule.h"
#endif
#ifdef KB_LINKS_engine_render
#include "engine/render/RenderModule.h"
#endif
#ifdef KB_LINKS_engine_ui
#include "engine/ui/UiModule.h"
#endif
#ifdef KB_LINKS_engine_audio
#include "engine/audio/AudioModule.h"
#endif
#ifdef KB_LINKS_engine_input
#include "engine/input/InputModule.h"
#endif
#ifdef KB_LINKS_engine_app
#include "engine/app/App.h"
#include "engine/app/AppModule.h"
#endif
#ifdef KB_LINKS_kb_sdk
#include "sdk/SdkModule.h"
#endif
#ifdef KB_LINKS_kb_shell
#include "shell/ShellModule.h"
#endif
#ifdef KB_LINKS_kb_ads
#include "ads/AdsModule.h"
#endif
#ifdef KB_LINKS_kb_telemetry
#include "telemetry/TelemetryModule.h"
#endif
#ifdef KB_LINKS_kb_game
#include "game/GameModule.h"
#endif

namespace engine {
class App;
}

namespace testing_support {

#ifdef KB_LINKS_engine_app
// The program's own App, for registrations made without one.
inline engine::App& programApp() {
    static auto* app = new engine::App();  // lives for the process, as main's does
    return *app;
}
#endif

inline void registerModules([[maybe_unused]] engine::App* app = nullptr) {
#ifdef KB_LINKS_engine_app
    if (!app) app = &programApp();
#endif
#ifdef KB_LINKS_engine_core
    engine::CoreModule::registerAll();
#endif
#ifdef KB_LINKS_engine_content
    engine::ContentModule::registerAll();
#endif
#ifdef KB_LINKS_engine_platform
    engine::PlatformModule::registerAll();
#endif
#ifdef KB_LINKS_engine_physics
    engine::PhysicsModule::registerAll();
#endif
#ifdef KB_LINKS_engine_animation
    engine::AnimationModule::registerAll();
#endif
#ifdef KB_LINKS_engine_render
    engine::RenderModule::registerAll();
#endif
#ifdef KB_LINKS_engine_ui
    engine::UiModule::registerAll();
#endif
#ifdef KB_LINKS_engine_audio
    engine::AudioModule::registerAll();
#endif
#ifdef KB_LINKS_engine_input
    engine::InputModule::registerAll();
#endif
#ifdef KB_LINKS_engine_app
    engine::AppModule::registerAll(*app);
#endif
#ifdef KB_LINKS_kb_sdk
    SdkModule::registerAll();
#endif
#ifdef KB_LINKS_kb_shell
    ShellModule::registerAll();
#endif
#ifdef KB_LINKS_kb_ads
    AdsModule::registerAll();
#endif
#ifdef KB_LINKS_kb_telemetry
    TelemetryModule::registerAll();
#endif
#ifdef KB_LINKS_kb_game
    GameModule::registerAll(*app);
#endif
}

}  // namespace testing_support
