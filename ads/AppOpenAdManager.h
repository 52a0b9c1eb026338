#pragma once
// Holds the app-open ad of the app-open network: walks the three tiers of ad
// units when a load fails, drops an ad after 4 hours, and shows it when the
// gates allow (level threshold reached, the remote switch on, ads on, no
// other full-screen ad in the way). A plain object, one per engine.
#include <functional>
#include <memory>

#include "engine/Prelude.h"
#include "sdk/appopen/AppOpenAd.h"

class AppOpenAdManager {
public:
    // An engine service: made on first use with tierIndex 1.
    explicit AppOpenAdManager(Engine& engine) : engine_(engine) {}
    AppOpenAdManager(const AppOpenAdManager&) = delete;
    AppOpenAdManager& operator=(const AppOpenAdManager&) = delete;
    static AppOpenAdManager& of(Engine& engine) { return engine.service<AppOpenAdManager>(); }
    // The current engine's manager.
    static AppOpenAdManager* Instance() { return &of(Engine::current()); }

    // Seconds since the epoch, UTC; tests replace it.
    std::function<double()> utcNow;
    // An ad is stale this long after its load: 4 hours.
    static constexpr double kAdLifetimeSeconds = 4 * 3600;

    std::shared_ptr<AppOpenAd> ad;
    double loadTime = 0;  // utcNow() at the load of `ad`
    bool isShowingAd = false;
    bool showFirstOpen = false;  // the launcher's copy of "showAppOpen"; not read
    bool ConfigOpenApp = true;
    bool ConfigResumeApp = true;
    bool hasDisplayedFirstAd = false;
    bool ResumeFromAds = false;
    int tierIndex = 1;

    bool IsAdAvailable() const;
    void LoadAd() { LoadAOA(); }
    void LoadAOA();
    void ShowAdIfAvailable();

    // A shown ad's paid event, for ad-revenue reporting; no subscriber means
    // no analytics manager.
    Event<const AppOpenResponseInfo&, const AppOpenAdValue&> paidEventMethod;

private:
    double now() const;
    void Subscribe(AppOpenAd& a);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdFailed(const AppOpenAdError& e);
    void HandleImpression() {}
    void HandlePaid(const AppOpenAdValue& v);

    Engine& engine_;
    struct Showing {
        HoldSet::Hold screen, sound, clock;
    } showing_;
    // Load answers that arrive after the manager is gone are dropped.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
