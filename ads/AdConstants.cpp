/*
 * Ad permission, the rating prompt and the session count are read from the engine's preference
 * store on each call, so a change counts from the next question on. Missing switch keys read as 1,
 * which leaves a new install with ads and prompts on. The constructor ties the rate dialog's
 * events to this object, and the destructor unties them. AdController counts the session in its
 * Awake, and CanShowFirstAppOpen depends on that count.
 */
#include "ads/AdConstants.h"

#include "shell/NativeAndroidRateDialogListener.h"

#include "ads/AdController.h"
#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/nativebridge/NativeClass.h"

namespace {
const char* const kAdsKey = "ADS_KEY";
const char* const kRateKey = "RATE_KEY";
const char* const kCpMenuKey = "CP_Menu";
const char* const kGameSessionKey = "GameSession";
}  // namespace

AdConstants::AdConstants(Engine& engine) : engine_(engine) {
    // The star dialog sits below the ad layer; it tells us when a player goes
    // to the store, and the rating key and ad flags are ours to change.
    NativeAndroidRateDialogListener::storeOpening.of(engine).add(this, [this] { IsAdWasShowing = true; });
    NativeAndroidRateDialogListener::userRated.of(engine).add(this, [this] { userHasRatedApp(); });
}

AdConstants::~AdConstants() {
    // Both handlers capture this, so they must be gone before the object is.
    NativeAndroidRateDialogListener::storeOpening.of(engine_).removeAll(this);
    NativeAndroidRateDialogListener::userRated.of(engine_).removeAll(this);
}

PreferenceStore& AdConstants::store() const { return PreferenceStore::of(engine_); }

void AdConstants::hideControllerBanner() {
    if (AdController::instance) AdController::instance->HideBanner();
}

// Only a stored 1 means on; any other value turns ads off.
bool AdConstants::shouldDisplayAds() const { return store().getInt(kAdsKey, 1) == 1; }

void AdConstants::disableAds() {
    store().setInt(kAdsKey, 0);
    store().flush();
    // The switch stops later shows, but a banner already on screen has to be taken down here.
    hideControllerBanner();
}

void AdConstants::EnableAds() {
    store().setInt(kAdsKey, 1);
    store().flush();
}

bool AdConstants::shouldDisplayRateMenu() const { return store().getInt(kRateKey, 1) == 1; }

void AdConstants::userHasRatedApp() {
    store().setInt(kRateKey, 0);
    store().flush();
    // Ads stay enabled after a rating, so a later show request can load a new banner.
    hideControllerBanner();
}

bool AdConstants::shouldDisplayCPMenu() const { return store().getInt(kCpMenuKey, 1) == 1; }

int AdConstants::getGameSession() const { return store().getInt(kGameSessionKey, 0); }

// The first run stores 1. At the largest int the count stays put instead of overflowing.
void AdConstants::CountGameSession() { store().setInt(kGameSessionKey, engine::SaturatingAdd(getGameSession(), 1)); }

bool AdConstants::CanShowFirstAppOpen() const {
    // A zero period has no multiples to wait for: never the first-open case.
    if (firstAppOpenSession == 0) return false;
    // With a period of 2, sessions 2 and 4 pass while 1 and 3 do not. A count of 0 passes too, so
    // the session must be counted first.
    return getGameSession() % firstAppOpenSession == 0;
}

bool AdConstants::isInternetReachable() {
    auto r = Network::reachability();
    return r == NetworkReachability::ReachableViaCarrierDataNetwork || r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool AdConstants::GetInternetStatus() { return isInternetReachable(); }

bool AdConstants::checkPackageAppIsPresent(const std::string& package) {
    // Each failed step has been logged by the bridge; a missing object ends the search.
    NativeObject activity = NativeClass(NativeBridge::kPlayerClass).GetStatic<NativeObject>("currentActivity");
    if (!activity) return false;
    NativeObject packageManager = activity.Call<NativeObject>("getPackageManager");
    if (!packageManager) return false;
    // Flags of 0 request no optional details; the package name is filled in regardless. Android 11
    // and later list only packages visible to the application, so false can also mean hidden.
    NativeObject packages = packageManager.Call<NativeObject>("getInstalledPackages", 0);
    if (!packages) return false;
    int n = packages.Call<int>("size");
    for (int i = 0; i < n; ++i) {
        NativeObject record = packages.Call<NativeObject>("get", i);
        if (record.Get<std::string>("packageName") == package) return true;
    }
    return false;
}

void AdConstants::DebugGreen(const std::string& message) { Log::info("<color=green>" + message + "</color>"); }

std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
    // The bold pair nests inside the colour pair, and the text goes in unescaped.
    return "<color=" + color + ">" + (bold ? "<b>" : "") + text + (bold ? "</b>" : "") + "</color>";
}

void AdConstants::EnableGC() {
    Memory::setMode(Memory::Mode::Enabled);
    Memory::collect();
}
