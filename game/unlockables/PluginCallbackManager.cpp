/*
 * Connects the ad controller's events to handlers while the component is enabled, and holds the
 * reward actions a payout can run. A payout reaches GaveReward, which calls the stored reward;
 * that action then casts extraScripts to the interface it needs and stops with a logged error if
 * it does not fit. The action and its context are shared engine-wide, so both must be set, and
 * match each other, before the ad pays out.
 */
#include "game/unlockables/PluginCallbackManager.h"

#include "ads/AdController.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/GameEvents.h"
#include "shell/InappReviewManager.h"

void PluginCallbackManager::reflect(Reflector<PluginCallbackManager>& r) {
    r.method("GaveReward", &PluginCallbackManager::GaveReward)
        .method("NoRewardedVideo", &PluginCallbackManager::NoRewardedVideo)
        .method("CancelRewardedAd", &PluginCallbackManager::CancelRewardedAd)
        .method("promptReviewDialog", &PluginCallbackManager::promptReviewDialog)
        .method("BannerAdLoadingSuccessful", &PluginCallbackManager::BannerAdLoadingSuccessful)
        .method("BannerAdFailedToLoad", &PluginCallbackManager::BannerAdFailedToLoad)
        .method("NativeBannerAdFailedToLoad", &PluginCallbackManager::NativeBannerAdFailedToLoad)
        .method("StaticAdClosed", &PluginCallbackManager::StaticAdClosed)
        .method("VideoAdClosed", &PluginCallbackManager::VideoAdClosed)
        .method("LoadScene", &PluginCallbackManager::LoadScene);
}

namespace {
// The handlers, in one table so subscribing and unsubscribing cannot drift apart.
struct Binding {
    // Pointers to members, so the table holds no instance; the events object and the component are
    // supplied when it is walked.
    Event<> AdController::Events::*event;
    void (PluginCallbackManager::*handler)();
};
// StaticAdClosed, VideoAdClosed and LoadScene are not bound here; reflect exposes them by name.
const Binding kBindings[] = {
    {&AdController::Events::gaveRewardMethod, &PluginCallbackManager::GaveReward},
    {&AdController::Events::noRewardedVideoMethod, &PluginCallbackManager::NoRewardedVideo},
    {&AdController::Events::cancelRewardedAdMethod, &PluginCallbackManager::CancelRewardedAd},
    {&AdController::Events::reviewDialogMethod, &PluginCallbackManager::promptReviewDialog},
    {&AdController::Events::bannerLoadingSuccessfulMethod, &PluginCallbackManager::BannerAdLoadingSuccessful},
    {&AdController::Events::bannerLoadingFailedMethod, &PluginCallbackManager::BannerAdFailedToLoad},
    {&AdController::Events::nativeBannerLoadingFailedMethod, &PluginCallbackManager::NativeBannerAdFailedToLoad},
};
}  // namespace

void PluginCallbackManager::OnEnable() {
    AdController::Events& events = AdController::events(engine());
    for (const Binding& b : kBindings) (events.*b.event).add(this, b.handler);
}

// Removes the same pairs OnEnable added, so enabling the component again does not register a
// handler twice.
void PluginCallbackManager::OnDisable() {
    AdController::Events& events = AdController::events(engine());
    for (const Binding& b : kBindings) (events.*b.event).remove(this, b.handler);
}

void PluginCallbackManager::GaveReward() {
    if (reward) reward();
}

void PluginCallbackManager::NoRewardedVideo() {
    Log::info("No Rewarded Video");
    GameState::of(engine()).ShowAlert("No Video Available");
}

void PluginCallbackManager::CancelRewardedAd() {}

void PluginCallbackManager::promptReviewDialog() {
    Log::info("Rate event called");
    AdController* ac = AdController::instance.get();
    // The review manager is reached through the ad controller, so a missing controller and a
    // missing manager both end in the warning.
    if (InappReviewManager* review = ac ? ac->iapInstance.get() : nullptr) review->showRateMenu();
    else Log::warning("promptReviewDialog: no review manager on the ad controller");
}

void PluginCallbackManager::BannerAdLoadingSuccessful() { Log::info("banner load successful"); }
void PluginCallbackManager::BannerAdFailedToLoad() { Log::info("banner failed to load"); }
void PluginCallbackManager::NativeBannerAdFailedToLoad() { Log::info("native banner failed to load"); }
void PluginCallbackManager::StaticAdClosed() { Log::info("static ad closed"); }
void PluginCallbackManager::VideoAdClosed() { Log::info("video ad closed"); }

void PluginCallbackManager::LoadScene() {
    Log::info("Scene Loading");
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex() + 1);
}

namespace {
// Casts the shared context to the interface an action needs. The interfaces do not derive from
// Object, so this works only for an object whose class also implements T. dynamic_cast gives null
// for an empty context as well as for a wrong type, so one check covers both; `action` and
// `expected` only word the error.
template <class T>
T* context(const char* action, const char* expected) {
    auto* t = dynamic_cast<T*>(PluginCallbackManager::extraScripts.get());
    if (!t) Log::errorf("{}: the reward context is not a {}", action, expected);
    return t;
}
}  // namespace

void PluginCallbackManager::SkipLevelReward() {
    GameRewards* gm = context<GameRewards>("SkipLevelReward", "game manager");
    if (!gm) return;
    if (gm->nextLevelPending()) {
        // The level already ended (won during the ad): the skip does not act.
        Log::warning("SkipLevelReward: the level has already ended; nothing skipped");
        return;
    }
    gm->EndLevel(0.f, true);
    GameEvents::Send("RA_SkipLevel");
    // Read after EndLevel, so the event reports one below the number saved by then: with 8 saved,
    // Skipped is 7.
    int index = PreferenceStore::GetInt(SavedKeys::levelNo, SavedKeys::levelNoSkipDefault);
    GameEvents::Send("Levels", {AnalyticsParameter("Skipped", index - 1)});
}

// The event follows the unlock, so a context that fails the cast neither unlocks nor reports
// anything.
void PluginCallbackManager::UnlockWeaponPopup() {
    GameRewards* gm = context<GameRewards>("UnlockWeaponPopup", "game manager");
    if (!gm) return;
    gm->_UnlockPunch();
    GameEvents::Send("RA_PopupWeapon");
}

// Needs a context that implements MenuRewards; one set up for a GameRewards action alone fails the
// cast here.
void PluginCallbackManager::UnlockWeapon() {
    MenuRewards* menu = context<MenuRewards>("UnlockWeapon", "weapon menu");
    if (!menu) return;
    menu->_UnlockWeapon();
    GameEvents::Send("RA_WeaponUnlock");
}
