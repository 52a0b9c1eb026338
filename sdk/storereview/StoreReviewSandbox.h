#pragma once
// Desktop store review: a request is granted after a short latency (or
// fails with the configured code); a launch draws the review sheet from the
// template "StoreReviewSheet" over everything else. A person picks stars and
// submits or dismisses it; headless runs close it by themselves. Like a real
// store it keeps a quota: past `sheetsPerRun` sheets a launch completes at
// once with nothing shown.
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "sdk/storereview/StoreReviewService.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

class StoreReviewSandbox : public StoreReviewService {
public:
    struct Config {
        double requestSeconds = 0.3;  // store round trip of a request
        ReviewErrorCode requestError = ReviewErrorCode::NoError;
        int sheetsPerRun = 1;         // sheets the store grants in one run
        double headlessSheetSeconds = 2;  // a headless sheet closes itself after this much real time
    };
    // Reads the "storereview" settings section; a bad member keeps its
    // default and is logged with its name.
    static Config readConfig(const nlohmann::json& section);

    StoreReviewSandbox(engine::Engine& e, Config cfg);
    ~StoreReviewSandbox() override;

    void requestReviewFlow(RequestDone done) override;
    void launchReviewFlow(const ReviewInfo& info, LaunchDone done) override;

    int sheetsShown() const { return sheets_; }

private:
    engine::Engine& engine_;
    Config cfg_;
    int tickets_ = 0;
    int sheets_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
