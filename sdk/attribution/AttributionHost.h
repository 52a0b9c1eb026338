#pragma once
// Per-engine holder of the attribution service: the desktop sandbox unless
// a test installs another first.
#include <memory>

#include "sdk/attribution/AttributionService.h"

namespace engine {
class Engine;
}

class AttributionHost {
public:
    explicit AttributionHost(engine::Engine& e);
    ~AttributionHost();

    AttributionService& service();
    AttributionService& install(std::unique_ptr<AttributionService> s);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::unique_ptr<AttributionService>(std::make_unique<S>())));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<AttributionService> service_;
};
