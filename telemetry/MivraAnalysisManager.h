#pragma once
// The remote-configuration manager and the gate of the ad analytics: starts
// the analytics service and the crash reporter, fetches remote values and
// writes them into the engine's RemoteSettings (the typed entries the game
// and the ad layer read by name), raises the `onFetched` events of its
// editor entries (`remote_Data`), and sends the ad and revenue events while
// `sendAnalytics` is true. Lives on the plug-in scene object with
// AdController and DeviceSettingsManager.
#include "sdk/appopen/AppOpenTypes.h"
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "engine/Prelude.h"
#include "sdk/analytics/AnalyticsTypes.h"
#include "sdk/mediation/ImpressionData.h"
#include "sdk/remoteconfig/RemoteTask.h"
#include "sdk/remoteconfig/RemoteValue.h"
#include "telemetry/PaidAdResponseInfo.h"
#include "telemetry/PaidAdValue.h"

class RemoteSettings;

class MivraAnalysisManager : public Component {
public:
    enum class DataType { NUMBER = 0, STRING = 1, BOOLEAN = 2, JSON = 3 };

    struct FirebaseRemoteData;
    // Raised with the entry itself after a fetched value was copied into it.
    using RemoteEvent = PersistentEvent<const FirebaseRemoteData&>;

    // One remote entry: a remote key matches when `name` contains it.
    struct FirebaseRemoteData {
        std::string name;
        DataType type = DataType::NUMBER;
        int DefaultValue_Number = 0;
        std::string DefaultValue_String;
        bool DefaultValue_Boolean = false;
        std::string DefaultValue_Json;  // JSON text
        RemoteEvent onFetched;

        static void reflect(Reflector<FirebaseRemoteData>& r);
    };

    static void reflect(Reflector<MivraAnalysisManager>& r);

    // --- static ------------------------------------------------------------
    static inline PerEngine<Ref<MivraAnalysisManager>, MivraAnalysisManager> Instance;
    // `Instance`, with an error logged when there is none.
    static MivraAnalysisManager* instance();

    // --- editor ------------------------------------------------------------
    std::vector<FirebaseRemoteData> remote_Data;
    PersistentEvent<> OnFirebaseInitialized;      // analytics start-up finished, either way
    PersistentEvent<> OnRemoteConfigInitialized;  // a fetch ended in success or failure
    bool sendAnalytics = true;                    // gate of every ad analytics send

    // --- engine ------------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // --- remote configuration ---------------------------------------------
    void FetchFireBase();
    void OnFetchAdsSettings(const FirebaseRemoteData& data);
    void OnFetchLowEndDevicesSettings(const FirebaseRemoteData& data);

    // --- analytics ---------------------------------------------------------
    void AdAnalysis(AdController::AdType adType);
    void AdAnalysis(AdController::BannerAdTypes adType);
    // Revenue of one impression of the mediation SDK.
    void PaidAdAnalytics(const ImpressionData& impressionData);
    // Revenue of one paid event of the app-open SDK; adString names the ad
    // kind ("OPEN_AD"). Accumulated under "tROAS" + adString until 0.01.
    void PaidAdAnalytics(const std::string& adString, const PaidAdResponseInfo* responseInfo, const PaidAdValue* adValue);

private:
    void AnalyticsStartup();
    void OnDependencyCheck(DependencyStatus status);
    void SetupPluginRemoteData();
    void FetchDataAsync();
    void FetchComplete(const RemoteTask& task);
    void OnRemoteDataFetched();
    // A fetch that failed for want of a network is made again once it is back.
    Routine FetchWhenOnline();
    Coroutine refetch_;
    // Copies `value` into `entry` by its type; false (logged) when the value
    // does not read as that type, leaving the entry as it was.
    bool ApplyRemoteValue(FirebaseRemoteData& entry, const std::string& key, const RemoteValue& value);
    static void logRejected(const std::string& key, const RemoteValue& value, const std::string& expected,
                            const std::string& entry);
    // The typed entries that the game and the ad layer read.
    RemoteSettings& settings() const;
    void AdAnalysis(const std::string& adType);
    // The ad controller's hand-offs (it sits below and raises them).
    void OnAdShown(AdController::AdType adType) { AdAnalysis(adType); }
    void OnBannerShown(AdController::BannerAdTypes adType) { AdAnalysis(adType); }
    void OnImpressionData(const ImpressionData& impressionData) { PaidAdAnalytics(impressionData); }
    void OnAppOpenPaid(const AppOpenResponseInfo& info, const AppOpenAdValue& value);
    void setAdValue(const std::string& str, const std::string& val);
    std::string getAdValue(const std::string& str);

    FirebaseRemoteData remote_adsSettings;
    FirebaseRemoteData remote_LowEndDevices;
    bool registered_ = false;  // this manager is `Instance` (a duplicate is not)
};

KB_ENUM(MivraAnalysisManager::DataType, {MivraAnalysisManager::DataType::NUMBER, "NUMBER"},
        {MivraAnalysisManager::DataType::STRING, "STRING"}, {MivraAnalysisManager::DataType::BOOLEAN, "BOOLEAN"},
        {MivraAnalysisManager::DataType::JSON, "JSON"});
