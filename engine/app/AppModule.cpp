#include "engine/app/AppModule.h"

#include "engine/app/App.h"
#include "engine/app/SessionRecorder.h"
#include "engine/app/SessionReplayer.h"
#include "engine/app/Window.h"

namespace engine {

void AppModule::registerAll(App& app) {
    app.registerOptions();
    SessionRecorder::registerOption(app.commandLine());
    SessionReplayer::registerOption(app.commandLine());
    app.setPresenterFactory([](Engine& e, const AppOptions& o, std::string& error) -> std::unique_ptr<Presenter> {
        return Window::open(e, o, error);
    });
}

}  // namespace engine
