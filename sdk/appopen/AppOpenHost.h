#pragma once
// Per-engine holder of the app-open ad SDK: the desktop sandbox built from
// the "appopen" settings section ("sandbox") unless a test installs another.
#include <memory>

#include "sdk/appopen/AppOpenAdSdk.h"

namespace engine {
class Engine;
}

class AppOpenHost {
public:
    explicit AppOpenHost(engine::Engine& e);
    ~AppOpenHost();

    AppOpenAdSdk& sdk();
    AppOpenAdSdk& install(std::unique_ptr<AppOpenAdSdk> s);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::make_unique<S>()));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<AppOpenAdSdk> sdk_;
};
