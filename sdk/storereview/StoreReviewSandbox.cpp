/*
 * Plays the store's side of a review. A request waits out its latency and then delivers the
 * configured error or a numbered ticket; a launch checks ticket and quota, instantiates the sheet
 * template and leaves the completion with the sheet, which runs it on closing. When no sheet can
 * be shown the completion is posted straight away, so the game cannot tell the two cases apart by
 * what it receives.
 */
#include "sdk/storereview/StoreReviewSandbox.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "sdk/storereview/StoreReviewSheet.h"

namespace {
const char* kSheetTemplate = "StoreReviewSheet";

// `out` arrives holding the default and keeps it when the key is absent or the value is refused;
// only a refused value is logged.
void readSeconds(const nlohmann::json& s, const char* key, double& out) {
    auto it = s.find(key);
    if (it == s.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0 && it->get<double>() <= 3600)
        out = it->get<double>();
    else
        engine::Log::errorf("settings storereview.{}: {} is not a number of seconds in [0, 3600]; {} kept", key, it->dump(), out);
}
}  // namespace

StoreReviewSandbox::Config StoreReviewSandbox::readConfig(const nlohmann::json& s) {
    Config c;
    if (!s.is_object()) return c;
    readSeconds(s, "requestSeconds", c.requestSeconds);
    readSeconds(s, "headlessSheetSeconds", c.headlessSheetSeconds);
    if (auto it = s.find("sheetsPerRun"); it != s.end()) {
        // The range is tested as long long before the value is narrowed to int, so a huge number
        // is refused instead of wrapping into range. A fraction, even 2.0, is not an integer here.
        if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 1000)
            c.sheetsPerRun = it->get<int>();
        else
            engine::Log::errorf("settings storereview.sheetsPerRun: {} is not a count in [0, 1000]; {} kept", it->dump(), c.sheetsPerRun);
    }
    if (auto it = s.find("requestError"); it != s.end()) {
        // A value that is not a string becomes empty text, which matches no name, so it is logged
        // in its original JSON form and the default stays.
        std::string v = it->is_string() ? it->get<std::string>() : "";
        if (v == "none") c.requestError = ReviewErrorCode::NoError;
        else if (v == "store_not_found") c.requestError = ReviewErrorCode::PlayStoreNotFound;
        else if (v == "invalid_request") c.requestError = ReviewErrorCode::InvalidRequest;
        else if (v == "internal") c.requestError = ReviewErrorCode::InternalError;
        else
            engine::Log::errorf(
                "settings storereview.requestError: {} is not \"none\", \"store_not_found\", \"invalid_request\" or \"internal\"",
                it->dump());
    }
    return c;
}

StoreReviewSandbox::StoreReviewSandbox(engine::Engine& e, Config cfg) : engine_(e), cfg_(cfg) {}
StoreReviewSandbox::~StoreReviewSandbox() { *alive_ = false; }

void StoreReviewSandbox::requestReviewFlow(RequestDone done) {
    std::weak_ptr<bool> alive = alive_;
    int ticket = ++tickets_;
    auto complete = [this, alive, ticket, done = std::move(done)] {
        // Must come before any use of `this`: alive_ goes away with the sandbox, and a request
        // still waiting then ends without its completion being called.
        if (alive.expired()) return;
        if (cfg_.requestError != ReviewErrorCode::NoError) {
            engine::Log::infof("[store review sandbox] review flow refused (code {})", static_cast<int>(cfg_.requestError));
            done(cfg_.requestError, ReviewInfo{});
            return;
        }
        done(ReviewErrorCode::NoError, ReviewInfo{ticket});
    };
    if (cfg_.requestSeconds > 0) engine_.After(cfg_.requestSeconds, std::move(complete), true);
    else engine::MainThread::post(std::move(complete));
}

// A launch does not use up its ticket; the quota is what limits the sheets. With two tickets
// handed out and sheetsPerRun 1, launching ticket 2 shows a sheet and launching ticket 1
// afterwards shows nothing.
void StoreReviewSandbox::launchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    // A ticket this service did not hand out, or the quota used up: the store
    // shows nothing and reports the flow as finished, as a real one does.
    engine::SceneObject* tmpl = info.id > 0 && info.id <= tickets_ && sheets_ < cfg_.sheetsPerRun ? engine_.LoadTemplate(kSheetTemplate) : nullptr;
    // Null is passed along from step to step, so a refused launch, a failed template or instance
    // and a missing component all end in the single branch below.
    engine::SceneObject* sheet = tmpl ? engine_.Instantiate(*tmpl) : nullptr;
    StoreReviewSheet* s = sheet ? sheet->GetComponent<StoreReviewSheet>() : nullptr;
    if (!s) {
        // An instance without the component could not close itself, so it is removed here.
        if (sheet) engine_.Destroy(sheet);
        // An empty ticket or a used-up quota is an ordinary refusal and stays out of the error
        // log.
        if (info.id > 0 && sheets_ < cfg_.sheetsPerRun)
            engine::Log::errorf("[store review sandbox] template \"{}\" has no StoreReviewSheet; nothing shown", kSheetTemplate);
        engine::MainThread::post(std::move(done));
        return;
    }
    // Counted only once a usable sheet exists, so a broken template does not use up the quota.
    ++sheets_;
    engine_.DontDestroyOnLoad(sheet);
    engine::Log::info("[store review sandbox] review sheet shown");
    s->onClosed = std::move(done);
    if (!engine_.config().interactive) {  // nobody at the screen: it closes itself
        // The sheet may have been closed and destroyed before the timer fires, so the timer keeps
        // a Ref and asks it for the live object instead of holding a raw pointer.
        engine::Ref<StoreReviewSheet> ref(s);
        engine_.After(cfg_.headlessSheetSeconds, [ref] {
            if (StoreReviewSheet* live = ref.get()) live->NotNow();
        }, true);
    }
}
