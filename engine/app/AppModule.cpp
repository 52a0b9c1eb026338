/*
 * Registers the engine's, recorder's and replayer's options on the App and stores how to open its
 * window; an option missing when the command line is parsed would be refused as unknown, so this
 * has to come first.
 */
#include "engine/app/AppModule.h"

#include "engine/app/App.h"
#include "engine/app/SessionRecorder.h"
#include "engine/app/SessionReplayer.h"
#ifdef __EMSCRIPTEN__
#include "engine/app/WebWindow.h"
#else
#include "engine/app/Window.h"
#endif

namespace engine {

void AppModule::registerAll(App& app) {
    app.registerOptions();
    SessionRecorder::registerOption(app.commandLine());
    SessionReplayer::registerOption(app.commandLine());
    app.setPresenterFactory([](Engine& e, const AppOptions& o, std::string& error) -> std::unique_ptr<Presenter> {
#ifdef __EMSCRIPTEN__
        return WebWindow::open(e, o, error);  // the page's canvas
#else
        return Window::open(e, o, error);
#endif
    });
}

}  // namespace engine
