#pragma once
// Per-engine holder of the store review service: the desktop sandbox built
// from the "storereview" settings section unless a test installs another.
#include <memory>

#include "sdk/storereview/StoreReviewService.h"

namespace engine {
class Engine;
}

class StoreReviewHost {
public:
    explicit StoreReviewHost(engine::Engine& e);
    ~StoreReviewHost();

    StoreReviewService& service();
    StoreReviewService& install(std::unique_ptr<StoreReviewService> s);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::unique_ptr<StoreReviewService>(std::make_unique<S>())));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<StoreReviewService> service_;
};
