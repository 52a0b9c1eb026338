#pragma once
// Holds the app-open ad of the app-open network: walks the three tiers of ad
// units when a load fails, drops an ad after 4 hours, and shows it when the
// gates allow (level threshold reached, the remote switch on, ads on, no
// other full-screen ad in the way). A plain process-wide object.
#include <functional>
#include <memory>

#include "engine/Prelude.h"
#include "sdk/appopen/AppOpenAd.h"

class AppOpenAdManager {
public:
    // The only manager, made on first use with tierIndex 1.
    static AppOpenAdManager* Instance();
    // A fresh manager, as at a launch (tests).
    static void ResetInstance();

    // Seconds since the epoch, UTC; tests replace it.
    static inline std::function<double()> utcNow;
    // An ad is stale this long after its load: 4 hours.
    static constexpr double kAdLifetimeSeconds = 4 * 3600;

    std::shared_ptr<AppOpenAd> ad;
    double loadTime = 0;  // utcNow() at the load of `ad`
    bool isShowingAd = false;
    bool showFirstOpen = false;  // the launcher's copy of "showAppOpen"; not read
    static inline bool ConfigOpenApp = true;
    static inline bool ConfigResumeApp = true;
    static inline bool hasDisplayedFirstAd = false;
    static inline bool ResumeFromAds = false;
    int tierIndex = 1;

    bool IsAdAvailable() const;
    void LoadAd() { LoadAOA(); }
    void LoadAOA();
    void ShowAdIfAvailable();

    // Remote entry 2 (app-open ads on), answered by the layer that keeps the
    // remote entries; true when nobody answers.
    static inline Event<bool&> appOpenSwitchQuery;
    // A shown ad's paid event, for ad-revenue reporting; no subscriber means
    // no analytics manager.
    static inline Event<const AppOpenResponseInfo&, const AppOpenAdValue&> paidEventMethod;

private:
    void Subscribe(AppOpenAd& a);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdFailed(const AppOpenAdError& e);
    void HandleImpression() {}
    void HandlePaid(const AppOpenAdValue& v);
};
