/*
 * Connects the ad system to analytics, attribution and remote configuration. Start passes on the
 * player's consent, checks the analytics dependencies and registers the device rules as remote
 * entries with local defaults; a fetch then hands the received values to RemoteSettings, to the
 * entries in remote_Data with their listeners, and to the ad controller. Ad events arrive through
 * the subscriptions made in OnEnable and leave as analytics events and revenue reports, provided
 * sendAnalytics is set, which OnDependencyCheck does. Small paid amounts are summed in the
 * preference store until they reach 0.01.
 */
#include "telemetry/MivraAnalysisManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

#include "ads/AdConstants.h"
#include "ads/AppOpenAdManager.h"
#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/CrashReporter.h"
#include "sdk/attribution/AttributionService.h"
#include "sdk/consent/ConsentFormService.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/remoteconfig/RemoteConfigService.h"
#include "shell/RemoteSettings.h"
#include "telemetry/DeviceSettingsCodec.h"
#include "telemetry/DeviceSettingsManager.h"

void MivraAnalysisManager::FirebaseRemoteData::reflect(Reflector<FirebaseRemoteData>& r) {
    r.field("name", &FirebaseRemoteData::name)
        .field("type", &FirebaseRemoteData::type)
        .field("DefaultValue_Number", &FirebaseRemoteData::DefaultValue_Number)
        .field("DefaultValue_String", &FirebaseRemoteData::DefaultValue_String)
        .field("DefaultValue_Boolean", &FirebaseRemoteData::DefaultValue_Boolean)
        .field("DefaultValue_Json", &FirebaseRemoteData::DefaultValue_Json)
        .field("onFetched", &FirebaseRemoteData::onFetched);
}

void MivraAnalysisManager::reflect(Reflector<MivraAnalysisManager>& r) {
    r.field("remote_Data", &MivraAnalysisManager::remote_Data)
        .field("OnFirebaseInitialized", &MivraAnalysisManager::OnFirebaseInitialized)
        .field("OnRemoteConfigInitialized", &MivraAnalysisManager::OnRemoteConfigInitialized)
        .field("sendAnalytics", &MivraAnalysisManager::sendAnalytics)
        .method("FetchFireBase", &MivraAnalysisManager::FetchFireBase)
        .method("OnFetchAdsSettings", &MivraAnalysisManager::OnFetchAdsSettings)
        .method("OnFetchLowEndDevicesSettings", &MivraAnalysisManager::OnFetchLowEndDevicesSettings);
}

namespace {

// Exact decimal amounts of the revenue cache: whole units of 10^-12
// currency units (micros carry 6 places; 12 leave room for foreign text).
// 64 bits hold up to about 9.2 million currency units, far above 0.01.
class Decimal {
public:
    // Must agree with kOne, which is 1 followed by this many zeros; padding and rounding rely on
    // it.
    static constexpr int kPlaces = 12;
    static constexpr long long kOne = 1000000000000LL;

    // One micro is 1,000,000 units, so 4000 micros become 4,000,000,000 units, which text() shows
    // as "0.004". The product has to fit into 64 bits.
    static Decimal fromMicros(long long micros) { return Decimal(micros * (kOne / 1000000)); }
    // "0.004", "0,004", "-1", ".5"; nothing on anything else.
    static std::optional<Decimal> parse(const std::string& text) {
        size_t i = 0, n = text.size();
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
        bool negative = false;
        // Takes at most one sign; a second one fails the digit test below.
        if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        long long whole = 0, frac = 0;
        int places = 0;
        bool digits = false, separator = false, roundUp = false;
        for (; i < n; ++i) {
            char c = text[i];
            // Both characters are decimal marks, never grouping marks: "1,000" reads as 1, and
            // "1,000.5" is rejected for its second separator.
            if (c == '.' || c == ',') {
                if (separator) return std::nullopt;
                separator = true;
                continue;
            }
            if (c < '0' || c > '9') return std::nullopt;
            digits = true;
            int d = c - '0';
            if (!separator) {
                // Tested before multiplying, so that the whole part cannot overflow. INT64_MAX /
                // kOne is 9223372: 922337 followed by 2 is accepted, followed by 3 it is refused.
                if (whole > (INT64_MAX / kOne - d) / 10) return std::nullopt;  // too large for the cache
                whole = whole * 10 + d;
            } else if (places < kPlaces) {
                frac = frac * 10 + d;
                ++places;
            } else if (places == kPlaces) {
                // In "0.0000000000005" the 5 is the thirteenth place, so it is dropped and rounds
                // the amount up to one unit. Raising `places` to 13 makes later digits count for
                // nothing, though they must still be digits.
                roundUp = d >= 5;  // the first dropped digit rounds half away from zero
                ++places;
            }
        }
        // Refuses empty text, a lone sign and a lone separator.
        if (!digits) return std::nullopt;
        // Scales the fraction to twelve places: "0.004" gives 4 with three places, and nine more
        // factors of ten make it 4,000,000,000. The std::min is needed because `places` is 13
        // after a dropped digit.
        for (int p = std::min(places, kPlaces); p < kPlaces; ++p) frac *= 10;
        // Rounding is applied to the magnitude before the sign, which makes it go away from zero
        // for negative amounts too. A fraction of all nines carries into the whole part by itself.
        long long units = whole * kOne + frac + (roundUp ? 1 : 0);
        return Decimal(negative ? -units : units);
    }

    // Shortest exact text in the classic format: "0.012", "0", "-1.5".
    std::string text() const {
        // Splits the magnitude, so that the quotient and remainder carry no sign of their own.
        long long a = units_ < 0 ? -units_ : units_;
        std::string s = std::to_string(a / kOne);
        long long frac = a % kOne;
        if (frac) {
            std::string f = std::to_string(frac);
            // std::to_string drops leading zeros, which have to come back: 12,000,000,000 has
            // eleven digits, becomes "012000000000" and, with its trailing zeros cut, gives
            // "0.012".
            f.insert(0, size_t(kPlaces) - f.size(), '0');
            while (!f.empty() && f.back() == '0') f.pop_back();
            s += "." + f;
        }
        return units_ < 0 ? "-" + s : s;
    }
    double toDouble() const { return std::stod(text()); }  // nearest double of the exact text
    Decimal operator+(const Decimal& o) const { return Decimal(units_ + o.units_); }
    bool operator<(const Decimal& o) const { return units_ < o.units_; }

private:
    explicit Decimal(long long units) : units_(units) {}
    // A whole number keeps sums and comparisons exact, so many small additions do not drift as
    // they could in a double.
    long long units_;
};

const std::string kDefaultsStay = "Remote configuration not applied: the local default values stay in force";

}  // namespace

// ------------------------------------------------------------------ set-up

RemoteSettings& MivraAnalysisManager::settings() const { return RemoteSettings::of(engine()); }

// May return null after logging, so callers have to test the result.
MivraAnalysisManager* MivraAnalysisManager::instance() {
    MivraAnalysisManager* m = Instance.get();
    if (!m) Log::error("MivraAnalysisManager instance is null. Make sure the instance is initialized before accessing it.");
    return m;
}

// Keeps one manager per engine. A newcomer destroys its whole game object while another live
// manager is registered; a manager already due for destruction does not count and is replaced.
// registered_ stays false on the rejected one, and the other callbacks test it.
void MivraAnalysisManager::Awake() {
    Ref<MivraAnalysisManager>& instance = Instance.of(engine());
    MivraAnalysisManager* current = instance.get();
    if (current && current != this && !current->isPendingDestroy()) {
        Destroy(&gameObject());
        return;
    }
    instance = Ref<MivraAnalysisManager>(this);
    registered_ = true;
}

void MivraAnalysisManager::OnEnable() {
    // A rejected duplicate must not subscribe, or ad events would be reported twice while it still
    // exists.
    if (!registered_) return;
    Engine& e = engine();
    AdController::Events& ads = AdController::events(e);
    ads.adShownMethod.add(this, &MivraAnalysisManager::OnAdShown);
    ads.bannerShownMethod.add(this, &MivraAnalysisManager::OnBannerShown);
    ads.impressionDataMethod.add(this, &MivraAnalysisManager::OnImpressionData);
    AppOpenAdManager::of(e).paidEventMethod.add(this, &MivraAnalysisManager::OnAppOpenPaid);
}

// Mirrors OnEnable: a subscription added there needs its removal here, or a disabled manager would
// go on reporting.
void MivraAnalysisManager::OnDisable() {
    Engine& e = engine();
    AdController::Events& ads = AdController::events(e);
    ads.adShownMethod.remove(this, &MivraAnalysisManager::OnAdShown);
    ads.bannerShownMethod.remove(this, &MivraAnalysisManager::OnBannerShown);
    ads.impressionDataMethod.remove(this, &MivraAnalysisManager::OnImpressionData);
    AppOpenAdManager::of(e).paidEventMethod.remove(this, &MivraAnalysisManager::OnAppOpenPaid);
}

// Translates the app-open types into the ones PaidAdAnalytics takes. The precision is converted by
// number, so both enumerations have to number their values alike. The two locals are passed by
// address and are needed only during the call. "OPEN_AD" also becomes part of the key of the
// stored revenue.
void MivraAnalysisManager::OnAppOpenPaid(const AppOpenResponseInfo& info, const AppOpenAdValue& value) {
    PaidAdResponseInfo r{info.mediationAdapterClassName, info.adSourceInstanceName};
    PaidAdValue v{value.valueMicros, value.currencyCode, PaidAdPrecision(value.precision)};
    PaidAdAnalytics("OPEN_AD", &r, &v);
}

void MivraAnalysisManager::Start() {
    if (!registered_) return;  // a duplicate on its way out
    AnalyticsStartup();
    SetupPluginRemoteData();
}

void MivraAnalysisManager::OnApplicationPause(bool paused) {
    // The test keeps a duplicate from forwarding the same pause a second time.
    if (registered_) MediationSdk::current().onApplicationPause(paused);
}

// Consent is handed over before the dependency check, so it is in place before OnDependencyCheck
// starts the service and lets events out.
void MivraAnalysisManager::AnalyticsStartup() {
    try {
        AnalyticsService& analytics = AnalyticsService::current();
        // The player's stored answer (granted where no consent is required).
        analytics.setConsent(ConsentFormService::current().analyticsConsent());
        AttributionService::current().setConsent(ConsentFormService::current().effectiveConsent());
        Log::info("Checking Dependencies");
        // The answer may come after this component is gone, so the callback holds a Ref and looks
        // the manager up again instead of capturing `this`.
        Ref<MivraAnalysisManager> self(this);
        analytics.checkAndFixDependencies([self](DependencyStatus status) {
            if (MivraAnalysisManager* m = self.get()) m->OnDependencyCheck(status);
        });
    } catch (...) {
        // Swallowed, as the start-up always was; the event still goes out.
        OnFirebaseInitialized.Invoke();
    }
}

// Tells listeners that start-up has ended, not that it succeeded: the event goes out for each
// status and after an exception. Listeners that need analytics have to look at sendAnalytics.
void MivraAnalysisManager::OnDependencyCheck(DependencyStatus status) {
    try {
        CrashReporter::current().setCollectionEnabled(true);
        if (status == DependencyStatus::Available) {
            AnalyticsService::current().touchDefaultApp();
            // Set after touchDefaultApp, so an exception there leaves events switched off.
            sendAnalytics = true;
            AdConstants::DebugGreen("Analytics service started");
        } else {
            Log::error(std::string("Analytics service start-up failed: ") + enumName(status));
        }
    } catch (...) {
    }
    OnFirebaseInitialized.Invoke();
}

// Turns the rules in the device settings copy into two remote entries. Without a
// DeviceSettingsManager on this object, or before ApplyDeviceSettings has made the copy, it
// registers nothing, so fetched values find no such entries in remote_Data. Each default goes to a
// member, to RemoteSettings and to remote_Data.
void MivraAnalysisManager::SetupPluginRemoteData() {
    DeviceSettingsManager* device = GetComponent<DeviceSettingsManager>();
    if (!device || !device->_adsSettings) return;
    AdsSettings& rules = *device->_adsSettings;
    RemoteSettings& remote = settings();

    FirebaseRemoteData ads;
    ads.name = remote.Device_Settings.key();
    ads.type = DataType::JSON;
    ads.DefaultValue_Json = DeviceSettingsCodec::modelJson(rules.deviceSettings).dump();
    // Attached before the entry is stored, because push_back copies it; a listener added to the
    // local afterwards would not reach the list.
    ads.onFetched.listeners.add(this, &MivraAnalysisManager::OnFetchAdsSettings);
    remote_adsSettings = ads;
    remote.Device_Settings.set(ads.DefaultValue_Json);
    if (ads.DefaultValue_Json.empty()) {
        Log::error("Json Devices Formatting Failed");
    } else {
        remote_Data.push_back(ads);
        Log::info("Defaul Device Json Settings " + ads.DefaultValue_Json);
    }

    // Takes the same steps for the low-end models, again with the listener in place before the
    // copies are made.
    FirebaseRemoteData lowEnd;
    lowEnd.name = remote.LowEndDevices.key();
    lowEnd.type = DataType::JSON;
    lowEnd.DefaultValue_Json = DeviceSettingsCodec::lowEndJson(rules.lowEndDevices.Devices).dump();
    lowEnd.onFetched.listeners.add(this, &MivraAnalysisManager::OnFetchLowEndDevicesSettings);
    remote_LowEndDevices = lowEnd;
    remote.LowEndDevices.set(lowEnd.DefaultValue_Json);
    if (lowEnd.DefaultValue_Json.empty()) {
        Log::error("Json Low End Formatting Failed");
    } else {
        remote_Data.push_back(lowEnd);
        Log::info("Defaul Low End Json Settings " + lowEnd.DefaultValue_Json);
    }
}

// ------------------------------------------------------------------ fetch

namespace {
// Real seconds between looks at the network while a failed fetch waits for it.
constexpr double kRefetchCheckSeconds = 5;
}  // namespace

// Catches what starting the fetch throws. Errors during completion are handled in FetchComplete,
// which may run after this method has returned.
void MivraAnalysisManager::FetchFireBase() {
    try {
        FetchDataAsync();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void MivraAnalysisManager::FetchDataAsync() {
    Ref<MivraAnalysisManager> self(this);
    // Cache expiration 0: every fetch asks the service anew.
    RemoteConfigService::current().fetchAsync(0, [self](const RemoteTask& task) {
        // Nothing happens if the manager was destroyed while the fetch was running.
        if (MivraAnalysisManager* m = self.get()) m->FetchComplete(task);
    });
}

// The task's own outcome is only logged; what happens next depends on the last fetch status the
// service reports. Success and failure both raise OnRemoteConfigInitialized, so those waiting for
// it can go on with either fetched or default values, while a pending fetch raises nothing.
void MivraAnalysisManager::FetchComplete(const RemoteTask& task) {
    try {
        if (task.isCanceled()) Log::info("Fetch canceled.");
        else if (task.isFaulted()) Log::info("Fetch encountered an error.");
        else if (task.isCompleted()) Log::info("Fetch completed successfully!");

        RemoteConfigService& service = RemoteConfigService::current();
        const FetchInfo info = service.info();
        switch (info.lastFetchStatus) {
            case LastFetchStatus::Success:
                service.activateAsync([](const RemoteTask&) {
                    Log::infof("Remote data loaded and ready (last fetch time {}).",
                               RemoteConfigService::formatTime(RemoteConfigService::current().info().fetchTimeMs));
                });
                // Not waiting for the activation's continuation: the values
                // are read at once.
                OnRemoteDataFetched();
                // Raised after the values have been handed out, so listeners already see them.
                OnRemoteConfigInitialized.Invoke();
                break;
            case LastFetchStatus::Failure:
                Log::warning(AdConstants::Colorize(kDefaultsStay, "Red", true));
                OnRemoteConfigInitialized.Invoke();
                if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                    Log::warning("Fetch throttled until " + RemoteConfigService::formatTime(info.throttledEndTimeMs));
                else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                    Log::warning("Fetch failed for unknown reason");
                // Only a failure without network starts the wait, and refetch_ makes sure that a
                // single routine is waiting at a time.
                if (Network::reachability() == NetworkReachability::NotReachable && !refetch_)
                    refetch_ = StartCoroutine(FetchWhenOnline());
                break;
            case LastFetchStatus::Pending: Log::info("Latest Fetch call still pending."); break;
        }
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// Tests the network before the first wait, so a connection that is already back leads to a fetch
// without delay. Otherwise it looks again every five seconds.
Routine MivraAnalysisManager::FetchWhenOnline() {
    const auto online = [] { return Network::reachability() != NetworkReachability::NotReachable; };
    while (!online()) co_await WaitForSecondsRealtime{kRefetchCheckSeconds};
    // Cleared before fetching; FetchComplete would otherwise take this routine for one still
    // waiting and start no new wait after another failure.
    refetch_ = {};
    Log::info("Network back: fetching the remote values again");
    FetchFireBase();
}

// Offers each remote value to two groups, the entries of RemoteSettings and those in remote_Data,
// and then gives the whole set to the ad controller. An exception ends the hand-out, but entries
// already updated keep their new values.
void MivraAnalysisManager::OnRemoteDataFetched() {
    try {
        const RemoteValues values = RemoteConfigService::current().allValues();
        for (const auto& [key, value] : values) {
            if (key.empty()) {
                // By the substring rule an empty key would match every entry.
                Log::warning(fmt::format("remote value with an empty key ignored (value \"{}\")", value.asString()));
                continue;
            }
            for (RemoteSettings::Entry* e : settings().entries()) {
                // The remote key may be just a part of the entry's key, so one value can reach
                // several entries. It does not work the other way round: a remote key longer than
                // the entry's key never matches.
                if (e->key().find(key) == std::string::npos) continue;
                // take returns a text only when the value does not fit, naming what was expected.
                if (std::optional<std::string> expected = e->take(value)) logRejected(key, value, *expected, e->key());
            }
            // By index: a listener may look at the list while it is walked.
            for (size_t i = 0; i < remote_Data.size(); ++i) {
                if (remote_Data[i].name.find(key) == std::string::npos) continue;
                // A rejected value does not reach the listeners, so they run only for accepted
                // data.
                if (!ApplyRemoteValue(remote_Data[i], key, value)) continue;
                remote_Data[i].onFetched.Invoke(remote_Data[i]);
            }
        }
        if (AdController* ads = AdController::instance.get()) ads->OnFirebaseCompleteFetching(values);
        Log::info(AdConstants::Colorize("Custom remote values applied", "Green", true));
    } catch (const std::exception& e) {
        Log::error(e.what());
        Log::warning(AdConstants::Colorize(kDefaultsStay, "Red", true) + " " + e.what());
    }
}

// Stores the value in the default field that belongs to the entry's type and returns whether it
// was accepted. `expected` stays null on success; otherwise it describes the wanted type for the
// log. Text entries take the value as it comes.
bool MivraAnalysisManager::ApplyRemoteValue(FirebaseRemoteData& entry, const std::string& key, const RemoteValue& value) {
    const char* expected = nullptr;
    switch (entry.type) {
        case DataType::NUMBER: expected = RemoteSettings::read(value, entry.DefaultValue_Number); break;
        case DataType::STRING: entry.DefaultValue_String = value.asString(); break;
        case DataType::BOOLEAN: expected = RemoteSettings::read(value, entry.DefaultValue_Boolean); break;
        case DataType::JSON: expected = RemoteSettings::read(value, entry.DefaultValue_Json); break;
    }
    if (expected) logRejected(key, value, expected, entry.name);
    return !expected;
}

void MivraAnalysisManager::logRejected(const std::string& key, const RemoteValue& value, const std::string& expected,
                                       const std::string& entry) {
    Log::error(fmt::format("remote value \"{}\" = \"{}\" is not {}; entry \"{}\" keeps its value", key, value.asString(),
                           expected, entry));
}

// Called through the onFetched event of the device settings entry. The rules are not parsed here;
// ReadIntoCopy checks them when ApplyDeviceSettings next runs and keeps the flags if they are
// malformed.
void MivraAnalysisManager::OnFetchAdsSettings(const FirebaseRemoteData& data) {
    Log::info(AdConstants::Colorize("Android Ads Settings Fetched Sucessfully Data: " + data.DefaultValue_Json, "Green", true));
    // Takes effect the next time the rules are applied; not persisted.
    if (DeviceSettingsManager* device = GetComponent<DeviceSettingsManager>()) device->deviceSettingsJson = data.DefaultValue_Json;
}

void MivraAnalysisManager::OnFetchLowEndDevicesSettings(const FirebaseRemoteData& data) {
    Log::info(AdConstants::Colorize("Low End Devices Ads Settings Fetched Sucessfully Data: " + data.DefaultValue_Json,
                                    "Green", true));
}

// ------------------------------------------------------------------ analytics

void MivraAnalysisManager::AdAnalysis(AdController::AdType adType) {
    if (!sendAnalytics) return;
    const char* name = nullptr;
    switch (adType) {
        case AdController::AdType::STATIC: name = "ad_static"; break;
        case AdController::AdType::INTERSTITIAL: name = "ad_interstitial"; break;
        case AdController::AdType::REWARDED: name = "ad_rewarded"; break;
        case AdController::AdType::REWARDED_INTERSTITIAL: name = "ad_rewarded_interstitial"; break;
        case AdController::AdType::NO_AD: name = "ad_no_reward"; break;
        case AdController::AdType::OPEN_AD: name = "ad_app_open"; break;
        case AdController::AdType::OPEN_AD_MAX: name = "ad_app_open_max"; break;
        case AdController::AdType::INTERSTITIAL_LIMITED: name = "ad_limited_interstitial"; break;
    }
    // A value without a case leaves the name null, and no event is sent.
    if (name) AdAnalysis(std::string(name));
}

void MivraAnalysisManager::AdAnalysis(AdController::BannerAdTypes adType) {
    if (!sendAnalytics) return;
    const char* name = nullptr;
    switch (adType) {
        case AdController::BannerAdTypes::BANNER: name = "ad_banner"; break;
        case AdController::BannerAdTypes::ADAPTIVE: name = "ad_adaptive_banner"; break;
        case AdController::BannerAdTypes::NATIVE: name = "ad_native"; break;
        // Listed without a name on purpose of the lookup: an idle native banner produces no event.
        case AdController::BannerAdTypes::IDLE_NATIVE: break;
    }
    if (name) AdAnalysis(std::string(name));
}

void MivraAnalysisManager::AdAnalysis(const std::string& adType) {
    // Tested again because this overload can also be called directly.
    if (!sendAnalytics) return;
    try {
        AnalyticsService::current().logEvent(adType);
    } catch (const std::exception& e) {
        Log::error("analytics event \"" + adType + "\" not sent: " + e.what());
    }
}

// Reports each impression at once with its own amount, unlike the other overload, which collects
// small amounts first. Analytics is called before attribution, so an exception from the first also
// skips the second.
void MivraAnalysisManager::PaidAdAnalytics(const ImpressionData& impression) {
    AdConstants::DebugGreen("Impression data: ad unit " + impression.adUnit + ", instance " + impression.instanceName);
    if (!sendAnalytics) return;
    // Has to come before the dereference below, as an optional without a value must not be read.
    if (!impression.revenue) return;  // a network that hides its revenue is not reported
    const double revenue = *impression.revenue;
    try {
        AnalyticsService::current().logEvent("ad_impression", {{"ad_platform", "ironSource"},
                                                                {"ad_source", impression.adNetwork},
                                                                {"ad_unit_name", impression.adUnit},
                                                                {"ad_format", impression.instanceName},
                                                                {"currency", "USD"},
                                                                {"value", revenue}});
        AdRevenue report;
        report.monetizationNetwork = impression.adNetwork;
        report.mediationNetwork = MediationNetwork::IronSource;
        report.revenue = revenue;
        report.currency = "USD";
        report.additional = {{"ad_unit_name", impression.adUnit}, {"ad_format", impression.instanceName}};
        AttributionService::current().logAdRevenue(report);
    } catch (const std::exception& e) {
        // Inside the SDK's impression callback: an escaping error would end the frame.
        Log::error(std::string("impression revenue not reported: ") + e.what());
    }
}

// Adds the amount to the sum stored for this ad kind and sends an analytics event once the total
// reaches 0.01. With "0.004" stored, 3000 micros make 0.007, which is only saved; another 4000
// micros make 0.011, which is sent, and the store returns to "0". Without a value, response info
// or sendAnalytics, nothing is added.
void MivraAnalysisManager::PaidAdAnalytics(const std::string& adString, const PaidAdResponseInfo* responseInfo,
                                           const PaidAdValue* adValue) {
    if (!adValue || !responseInfo || !sendAnalytics) return;
    const Decimal current = Decimal::fromMicros(adValue->valueMicros);
    Log::info("currentImpressionRevenue    " + current.text());
    const std::string cached = getAdValue(adString);
    const std::optional<Decimal> previous = Decimal::parse(cached);
    if (!previous) {
        Log::error("revenue cache \"tROAS" + adString + "\" holds \"" + cached +
                   "\", which is not a decimal amount; this paid event is not reported");
        return;
    }
    Log::info("previousTroasCache    " + previous->text());
    const Decimal total = *previous + current;
    Log::info("currentTroasCache    " + total.text());
    // A total of exactly 0.01 is sent. The literal always parses, so dereferencing the result is
    // valid.
    if (total < *Decimal::parse("0.01")) {
        setAdValue(adString, total.text());
        return;
    }
    try {
        AnalyticsService::current().logEvent("ad_impression", {{"value", total.toDouble()},
                                                                {"currency", adValue->currencyCode},
                                                                {"precision", enumName(adValue->precision)},
                                                                {"network", responseInfo->mediationAdapterClassName}});
        // Reached only when logEvent has returned; if it throws, the previous sum stays in the
        // store.
        setAdValue(adString, "0");
        AdRevenue report;
        report.monetizationNetwork = responseInfo->mediationAdapterClassName;
        report.mediationNetwork = MediationNetwork::GoogleAdMob;
        // This report carries the amount of the current event, whereas the analytics event above
        // carries the total.
        report.revenue = current.toDouble();
        report.currency = adValue->currencyCode;
        report.additional = {{"ad_unit_name", responseInfo->adSourceInstanceName}, {"ad_format", adString}};
        AttributionService::current().logAdRevenue(report);
    } catch (const std::exception& e) {
        Log::info(std::string("app-open revenue not reported: ") + e.what());
    }
}

// Each ad kind has its own sum, with its name as the end of the key. Storing text keeps the amount
// exact between sessions.
void MivraAnalysisManager::setAdValue(const std::string& str, const std::string& val) {
    PreferenceStore::SetString("tROAS" + str, val);
}

// The default "0" lets the first paid event start from nothing; an empty text would fail to parse
// and the event would be dropped.
std::string MivraAnalysisManager::getAdValue(const std::string& str) { return PreferenceStore::GetString("tROAS" + str, "0"); }
