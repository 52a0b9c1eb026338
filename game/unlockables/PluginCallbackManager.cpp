#include "game/unlockables/PluginCallbackManager.h"

#include "ads/AdController.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"
#include "sdk/analytics/AnalyticsService.h"

namespace {
void sendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params = {}) {
    try {
        if (params.empty()) AnalyticsService::current().logEvent(name);
        else AnalyticsService::current().logEvent(name, params);
    } catch (const std::exception& ex) {
        Log::errorf("analytics event \"{}\" failed: {}", name, ex.what());
    }
}
}  // namespace

void PluginCallbackManager::reflect(Reflector<PluginCallbackManager>& r) {
    r.method("GaveReward", &PluginCallbackManager::GaveReward)
        .method("NoRewardedVideo", &PluginCallbackManager::NoRewardedVideo)
        .method("CancelRewardedAd", &PluginCallbackManager::CancelRewardedAd);
}
KB_COMPONENT(PluginCallbackManager);

void PluginCallbackManager::OnEnable() {
    AdController::gaveRewardMethod.add(this, &PluginCallbackManager::GaveReward);
    AdController::noRewardedVideoMethod.add(this, &PluginCallbackManager::NoRewardedVideo);
    AdController::cancelRewardedAdMethod.add(this, &PluginCallbackManager::CancelRewardedAd);
}

void PluginCallbackManager::OnDisable() {
    AdController::gaveRewardMethod.remove(this, &PluginCallbackManager::GaveReward);
    AdController::noRewardedVideoMethod.remove(this, &PluginCallbackManager::NoRewardedVideo);
    AdController::cancelRewardedAdMethod.remove(this, &PluginCallbackManager::CancelRewardedAd);
}

void PluginCallbackManager::GaveReward() {
    if (reward) reward();
}

void PluginCallbackManager::NoRewardedVideo() {
    Log::info("No Rewarded Video");
    GameManager::ShowAlertMessage("No Video Available");
}

void PluginCallbackManager::CancelRewardedAd() {}

void PluginCallbackManager::SkipLevelReward() {
    auto* gm = dynamic_cast<GameManager*>(extraScripts.get());
    if (!gm) {
        Log::error("SkipLevelReward: the reward context is not a game manager");
        return;
    }
    gm->EndLevel(0.f, true);
    sendEvent("RA_SkipLevel");
    int index = PreferenceStore::GetInt(SavedKeys::levelNo, SavedKeys::levelNoSkipDefault);
    sendEvent("Levels", {AnalyticsParameter("Skipped", index - 1)});
}
