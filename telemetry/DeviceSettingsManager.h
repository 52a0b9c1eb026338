#pragma once
// Turns the device-tier rules into the static ad switches of AdConstants:
// copies the rules template, reads the rules JSON over the copy, checks the
// phone's OS version, memory, graphics memory and battery against the rules,
// marks it low-end and/or ad-limited and writes the matching switch sets.
// Runs when the ad controller on the same object is created.
#include <string>

#include "engine/Prelude.h"
#include "telemetry/AdsSettings.h"
#include "telemetry/DeviceLowMemorySettings.h"
#include "telemetry/DeviceSettingsJson.h"
#include "telemetry/LowEndDevices.h"

class AdController;

class DeviceSettingsManager : public Component {
public:
    static void reflect(Reflector<DeviceSettingsManager>& r);

    // --- editor ------------------------------------------------------------
    TemplateRef _adsSettingsPrefab;  // an object carrying AdsSettings: the built-in rules
    // Rules JSON to apply (either form); replaced by fetched remote JSON;
    // filled with the model form of the copy when empty.
    std::string deviceSettingsJson;

    // --- state -------------------------------------------------------------
    Ref<AdsSettings> _adsSettings;  // the working copy, made by ApplyDeviceSettings

    // Mirrors for inspection, filled by ShowReadOnlyProperties.
    bool lowEndDeviceSettings = false;
    bool LimitAdsDeviceSettings = false;
    bool LowMemoryAdsSettings = false;
    bool ShowBanner = false;
    bool ShowNativeBanner = false;
    bool ShowStatic = false;
    bool ShowInterstitial = false;
    bool ShowRewarded = false;
    bool ShowRewardedInterstitial = false;
    bool showAppOpenAd = false;

    // --- operations ----------------------------------------------------------
    void Awake() override;
    void OnDestroy() override;
    void ApplyDeviceSettings();
    void CheckDevice();
    void SetAdsControl(const DeviceLowMemorySettings& lowmemorySettings);
    // Low-end classification by device model from a low-end list JSON.
    void ApplyDeviceModelSettings(const std::string& json);
    void ApplyLowMemorySettings();
    // Reads rules JSON into the copy without classifying.
    void GetJsonText(const std::string& deviceSettingsJson);

    // Tool operation: the readable form without the all-devices set.
    std::string SaveJson(const DeviceSettings& settings);

    // "Android OS 10" for Android_10, empty for Any.
    static std::string GetAndroidOSName(const AndroidDevice& device);
    // "IOS 15" or, on an iPad, "iPadOS 15"; empty for Any.
    std::string GetIOSOSName(const IOSDevice& device);

private:
    // Reads `json` (either form) into the copy's platform and rules; false
    // when it is malformed (logged) or yields no object.
    void OnControllerCreated(AdController& controller);
    bool ReadIntoCopy(const std::string& json, DeviceSettingsJson& read);
    void RunHardwareChecks(const AndroidDevice& rule, const std::string& label, bool* triggered);
    void ApplyAllAdsSettings();
    void ShowReadOnlyProperties();

    AndroidDevice currentAndroidDevice;
    IOSDevice currentIosDevice;
    LowEndDevices lowendDevices;
    bool showProperity = false;
    bool batteryUnknownLogged_ = false;
};
