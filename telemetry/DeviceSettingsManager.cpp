/*
 * Decides which ads a device may show and writes the result into the engine's AdConstants. Once
 * the ad controller on the same object exists, ApplyDeviceSettings clones the rules template,
 * reads the rules JSON over the clone and calls CheckDevice, which compares the device facts with
 * the rules and passes each hit to SetAdsControl. The clone, held in _adsSettings, is the state
 * the other operations share, so ApplyDeviceSettings has to run before they can have their full
 * effect. The low-end and limit-ads flags in AdConstants are only raised here, so hits from
 * separate checks add up.
 */
#include "telemetry/DeviceSettingsManager.h"

#include <algorithm>
#include <cctype>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Renderer.h"
#include "telemetry/DeviceSettingsCodec.h"

void DeviceSettingsManager::reflect(Reflector<DeviceSettingsManager>& r) {
    r.field("_adsSettingsPrefab", &DeviceSettingsManager::_adsSettingsPrefab)
        .field("deviceSettingsJson", &DeviceSettingsManager::deviceSettingsJson)
        .field("lowEndDeviceSettings", &DeviceSettingsManager::lowEndDeviceSettings)
        .field("LimitAdsDeviceSettings", &DeviceSettingsManager::LimitAdsDeviceSettings)
        .field("LowMemoryAdsSettings", &DeviceSettingsManager::LowMemoryAdsSettings)
        .field("ShowBanner", &DeviceSettingsManager::ShowBanner)
        .field("ShowNativeBanner", &DeviceSettingsManager::ShowNativeBanner)
        .field("ShowStatic", &DeviceSettingsManager::ShowStatic)
        .field("ShowInterstitial", &DeviceSettingsManager::ShowInterstitial)
        .field("ShowRewarded", &DeviceSettingsManager::ShowRewarded)
        .field("ShowRewardedInterstitial", &DeviceSettingsManager::ShowRewardedInterstitial)
        .field("showAppOpenAd", &DeviceSettingsManager::showAppOpenAd)
        .method("ApplyDeviceSettings", &DeviceSettingsManager::ApplyDeviceSettings)
        .method("CheckDevice", &DeviceSettingsManager::CheckDevice)
        .method("ApplyDeviceModelSettings", &DeviceSettingsManager::ApplyDeviceModelSettings)
        .method("ApplyLowMemorySettings", &DeviceSettingsManager::ApplyLowMemorySettings)
        .method("GetJsonText", &DeviceSettingsManager::GetJsonText);
}

namespace {
AdConstants& adConstants() { return AdConstants::of(Engine::current()); }
// Works byte by byte. The cast matters because std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
const char* boolText(bool b) { return b ? "True" : "False"; }
}  // namespace

// The device tiers apply when the ad controller on the same object is
// created (its last creation step), whichever of the two wakes first.
void DeviceSettingsManager::Awake() {
    AdController* controller = GetComponent<AdController>();
    // Without a registered controller on this object the work is left to OnControllerCreated,
    // which calls the same method.
    if (controller && controller->registered()) ApplyDeviceSettings();
    else AdController::events(engine()).controllerCreatedMethod.add(this, &DeviceSettingsManager::OnControllerCreated);
}

void DeviceSettingsManager::OnDestroy() {
    // Awake may have subscribed; removing the listener keeps the event from holding a destroyed
    // component.
    AdController::events(engine()).controllerCreatedMethod.remove(this, &DeviceSettingsManager::OnControllerCreated);
}

void DeviceSettingsManager::OnControllerCreated(AdController& controller) {
    // The event is shared by the whole engine, so controllers on other objects arrive here too and
    // are ignored.
    if (&controller.gameObject() == &gameObject()) ApplyDeviceSettings();
}

// Runs in a fixed order: clone, JSON text, parse, switch sets, check. Each call makes a new clone
// from the template, so changes made to an earlier clone, for example by GetJsonText, do not carry
// over, whereas deviceSettingsJson does: once filled, it is used again instead of being rebuilt.
void DeviceSettingsManager::ApplyDeviceSettings() {
    SceneObject* prototype = _adsSettingsPrefab.get();
    if (!prototype) {
        Log::error(path() + ": DeviceSettingsManager has no AdsSettings template (_adsSettingsPrefab); device settings not applied");
        return;
    }
    // Working on a clone keeps the JSON values out of the template, which stays the source of the
    // shipped rules.
    SceneObject* copy = Instantiate(*prototype, &transform());
    AdsSettings* settings = copy ? copy->GetComponent<AdsSettings>() : nullptr;
    if (!settings) {
        Log::error(path() + ": template \"" + _adsSettingsPrefab.name + "\" carries no AdsSettings; device settings not applied");
        return;
    }
    // Has to be set before ReadIntoCopy, which gives up when there is no copy.
    _adsSettings = settings;
    // The readable form, whose outer battery thresholds are the template's:
    // read back, the model form would give every rule 20.
    if (deviceSettingsJson.empty())
        deviceSettingsJson = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(settings->deviceSettings)).dump();

    DeviceSettingsJson read;
    // On failure CheckDevice is skipped too, so AdConstants is left as it was.
    if (!ReadIntoCopy(deviceSettingsJson, read)) return;
    DeviceSettings& ds = settings->deviceSettings;
    // ReadIntoCopy puts only the platform and the rule lists into the copy; the switch sets are
    // left to its callers. Sets absent from the JSON already hold the template's values here, so
    // copying all four is harmless.
    ds.allDevicesSettings = read.allDevicesSettings;
    ds.lowEndDeviceSettings = read.lowEndDeviceSettings;
    ds.limitadsettings = read.limitadsettings;
    ds.lowMemorySettings = read.lowMemorySettings;
    CheckDevice();
}

namespace {
// Android and iOS rules read alike; only their OS enums differ.
template <class Device, class Entry>
std::vector<Device> devicesFrom(const std::vector<Entry>& entries) {
    using Os = decltype(Device::os);
    std::vector<Device> out;
    for (auto& e : entries) {
        Device d;
        d.os = enumParse<Os>(e.os).value_or(Os::Any);
        d.deviceHardware = e.deviceHardware;
        // The outer threshold replaces the nested one, since RunHardwareChecks looks only at
        // deviceHardware. An entry with 15 outside and 20 inside ends up with 15.
        d.deviceHardware.threshold_BatteryLevel = e.threshold_BatteryLevel;
        out.push_back(d);
    }
    return out;
}
}  // namespace

// Parses into `read` first and touches the copy only after success. False means there is no copy,
// no object in the text, or an error; the rules in the copy are then unchanged, though `read` may
// have been written to.
bool DeviceSettingsManager::ReadIntoCopy(const std::string& json, DeviceSettingsJson& read) {
    if (!_adsSettings) return false;
    std::string error;
    // A switch set the JSON leaves out keeps the shipped one (the template's).
    const DeviceSettings& shipped = _adsSettings->deviceSettings;
    // These have to be filled in before the codec runs, because it leaves a missing set as it
    // finds it.
    read.allDevicesSettings = shipped.allDevicesSettings;
    read.lowEndDeviceSettings = shipped.lowEndDeviceSettings;
    read.limitadsettings = shipped.limitadsettings;
    read.lowMemorySettings = shipped.lowMemorySettings;
    std::vector<std::string> missing;
    switch (DeviceSettingsCodec::read(json, read, error, &missing)) {
        case DeviceSettingsCodec::Read::NoObject: return false;
        case DeviceSettingsCodec::Read::Error:
            // Nothing is applied: every flag keeps its value.
            Log::error("========== Device settings JSON rejected: " + error + " (" + path() +
                       ".deviceSettingsJson); no device settings applied =============");
            return false;
        case DeviceSettingsCodec::Read::Ok: break;
    }
    for (const std::string& key : missing)
        Log::warning("========== Device settings JSON has no " + key + " (" + path() +
                     ".deviceSettingsJson); its shipped values are kept =============");
    // The reader resolved every name, so these parses cannot fail.
    DeviceSettings& ds = _adsSettings->deviceSettings;
    // This value lasts until CheckDevice sets Android. After GetJsonText alone, it decides which
    // device text ApplyDeviceModelSettings compares.
    ds.platform = enumParse<DeviceType>(read.platform).value_or(DeviceType::Android);
    ds.androidSettings = devicesFrom<AndroidDevice>(read.androidSettings);
    ds.iosSettings = devicesFrom<IOSDevice>(read.iosSettings);
    return true;
}

// Makes two passes. Rules naming the running OS version come first; the rules for Any are a
// fallback, used when no named rule found low hardware. For example, an Android 10 rule with a
// memory threshold of 2048 does not trigger on a device with 4096, so if its other checks pass as
// well, the Any rules are still tried.
void DeviceSettingsManager::CheckDevice() {
    if (!_adsSettings) {
        Log::error(path() + ": CheckDevice before ApplyDeviceSettings made the rules copy; nothing checked");
        return;
    }
    DeviceSettings& ds = _adsSettings->deviceSettings;
    ds.platform = DeviceType::Android;  // only the Android rules are evaluated
    if (!ds.androidSettings.empty()) {
        const std::string& os = DeviceInfo::facts().operatingSystem;
        // Records a failed hardware check, not a matching OS version.
        bool triggered = false;
        // A copy: SetAdsControl never touches the rules, but keep the walk safe.
        const std::vector<AndroidDevice> rules = ds.androidSettings;
        for (const AndroidDevice& rule : rules) {
            std::string name = GetAndroidOSName(rule);
            // The description may contain more than the version, hence the substring search. Rules
            // for Any have an empty name, which would be found in every text, so they are excluded
            // first.
            if (!name.empty() && os.find(name) != std::string::npos) {
                Log::info("========== " + name + " Detected =============");
                // With several matching rules, the last one stays recorded.
                currentAndroidDevice = rule;
                RunHardwareChecks(rule, name, &triggered);
            }
        }
        if (!triggered)
            for (const AndroidDevice& rule : rules)
                if (rule.os == AndroidOS::Any) RunHardwareChecks(rule, enumName(AndroidOS::Any), nullptr);
    }
    // Runs last, so unless both flags are set the all-devices values replace the common switches
    // SetAdsControl has just written. With both flags set, the limit-ads values remain.
    if (!(adConstants().isLowEndDevice && adConstants().limitAds)) ApplyAllAdsSettings();
    ShowReadOnlyProperties();
}

// The three checks are independent, so one rule can trigger up to three SetAdsControl calls, whose
// flags accumulate. Thresholds are inclusive: 2048 MB against a threshold of 2048 counts as low.
// `triggered` may be null and is only ever set to true, so one variable can serve a whole walk
// over the rules.
void DeviceSettingsManager::RunHardwareChecks(const AndroidDevice& rule, const std::string& label, bool* triggered) {
    const DeviceFacts& f = DeviceInfo::facts();
    const DeviceHardwareSettings& hw = rule.deviceHardware;
    if (f.systemMemoryMB <= hw.threshold_SystemMemory) {
        Log::info("========== " + label + " Has low Ram than threshold =============");
        if (triggered) *triggered = true;
        SetAdsControl(hw.onLowMemorySettings);
    }
    if (f.graphicsMemoryMB <= hw.threshold_GraphicsMemory) {
        Log::info("========== " + label + " Has low Graphics than threshold =============");
        if (triggered) *triggered = true;
        SetAdsControl(hw.onlowGraphicsMemorySettings);
    }
    if (f.batteryLevel < 0) {
        // A desktop without a battery: unknown is not low.
        if (!batteryUnknownLogged_) {
            // The check runs once per rule; this flag limits the message to one per component.
            batteryUnknownLogged_ = true;
            Log::info("========== Battery level unknown: battery check skipped =============");
        }
    } else if (f.batteryLevel <= float(hw.threshold_BatteryLevel) / 100.f) {
        // Single precision on both sides, so a level of 0.2 meets a threshold of 20.
        Log::info("========== " + label + " Has low Battery than threshold =============");
        if (triggered) *triggered = true;
        SetAdsControl(hw.onLowBatterySettings);
    }
}

namespace {
// The switches every rule set carries, the all-devices set included.
void applyCommonSwitches(AdConstants& ac, const AdsControl& c) {
    // The adaptive banner and the AdMob app-open switch are left out here, so after
    // ApplyAllAdsSettings they still hold what an earlier set gave them.
    ac.showBannerAd = c.banner;
    ac.showNativeBannerAd = c.native;
    ac.showStaticAd = c.staticAd;
    ac.showInterstitialAd = c.interstitialAd;
    ac.showRewardedAd = c.RewardedAd;
    ac.showRewardedInterstitialAd = c.RewardedInterstitialAd;
    ac.showApplovinAppOpen = c.ApplovinAppOpenAd;
    ac.adDelay = c.AdDelay;
}

// One rule set's switches, as the low-end, limit-ads and low-memory sets
// apply them: also the adaptive banner and the AdMob app-open switch.
void applySwitches(AdConstants& ac, const AdsControl& c, bool admobAppOpen) {
    applyCommonSwitches(ac, c);
    ac.showAdaptiveBannerAd = c.adaptiveBanner;
    ac.showAdmobAppOpen = admobAppOpen;
}
}  // namespace

// Raises the flags first, then writes the set for each flag in force, including flags raised by
// earlier calls. A call that raises nothing therefore still writes the sets again if a flag was
// already up.
void DeviceSettingsManager::SetAdsControl(const DeviceLowMemorySettings& s) {
    AdConstants& ac = adConstants();
    if (s.lowEndDevice) ac.isLowEndDevice = true;
    // The low-end tier also draws without multisampling: it about doubles a frame's fill cost.
    if (ac.isLowEndDevice)
        if (Engine* e = Engine::currentOrNull())
            if (auto* r = e->findService<Renderer>()) r->setMultisample(0);
    if (s.limitAds) ac.limitAds = true;
    // Flags and multisampling need no rules and are handled before this exit; only the switch sets
    // depend on the copy.
    if (!_adsSettings) return;
    const DeviceSettings& ds = _adsSettings->deviceSettings;
    if (ac.isLowEndDevice) {
        Log::info("========== Applying Low End Settings =============");
        // The AdMob app-open switch comes from the limit-ads set, as shipped.
        applySwitches(ac, ds.lowEndDeviceSettings, ds.limitadsettings.AdmobAppOpenAd);
    }
    // Written after the low-end set, so it wins when both flags are up: banner true in the low-end
    // set and false in this one gives false.
    if (ac.limitAds) {
        Log::info("========== Applying limit Ads Settings =============");
        applySwitches(ac, ds.limitadsettings, ds.limitadsettings.AdmobAppOpenAd);
    }
}

// Dereferences the copy without a test; CheckDevice, its caller, has already made sure that it
// exists.
void DeviceSettingsManager::ApplyAllAdsSettings() {
    AdConstants& ac = adConstants();
    Log::info("applying all settings");
    applyCommonSwitches(ac, _adsSettings->deviceSettings.allDevicesSettings);
    Log::info("applied all settings");
}

// Copies one way, from AdConstants to the inspection fields, so editing those fields does not
// change the ads. LowMemoryAdsSettings is the exception: ApplyLowMemorySettings sets it and it is
// only printed here.
void DeviceSettingsManager::ShowReadOnlyProperties() {
    AdConstants& ac = adConstants();
    showProperity = true;
    lowEndDeviceSettings = ac.isLowEndDevice;
    LimitAdsDeviceSettings = ac.limitAds;
    ShowBanner = ac.showBannerAd;
    ShowNativeBanner = ac.showNativeBannerAd;
    ShowStatic = ac.showStaticAd;
    ShowInterstitial = ac.showInterstitialAd;
    ShowRewarded = ac.showRewardedAd;
    ShowRewardedInterstitial = ac.showRewardedInterstitialAd;
    showAppOpenAd = ac.showApplovinAppOpen;
    Log::info(fmt::format(
        "<================ Current Ads Settings ================>\n"
        "Is Low End: {0}\nIs Limit Ads: {1}\nIs Low Memory Ads: {2}\nShow Banner Ads: {3}\n"
        "show Native Banner Ad: {4}\nShow Static Ad: {5}\nShow Interstitial Ad: {6}\nShow Rewarded Ad: {7}\n"
        "Show Rewarded Interstitial Ad: {8}\nShow App Open Ad: {9}\n"
        "<================ End ================>",
        boolText(ac.isLowEndDevice), boolText(ac.limitAds), boolText(LowMemoryAdsSettings),
        boolText(ac.showBannerAd), boolText(ac.showNativeBannerAd), boolText(ac.showStaticAd),
        boolText(ac.showInterstitialAd), boolText(ac.showRewardedAd),
        boolText(ac.showRewardedInterstitialAd), boolText(ac.showApplovinAppOpen)));
}

// Looks for any listed model inside the device text, ignoring case: "OPPO CPH1853" becomes "oppo
// cph1853" and matches a longer text containing it. Rejected JSON leaves the previous list in
// place.
void DeviceSettingsManager::ApplyDeviceModelSettings(const std::string& json) {
    std::string error;
    LowEndDevices read;
    switch (DeviceSettingsCodec::readLowEnd(json, read, error)) {
        case DeviceSettingsCodec::Read::NoObject: return;
        case DeviceSettingsCodec::Read::Error:
            Log::error("========== Low-end device list rejected: " + error + " =============");
            return;
        case DeviceSettingsCodec::Read::Ok: break;
    }
    // The list is kept even when there is no rules copy to act on yet.
    lowendDevices = read;
    if (!_adsSettings) return;
    const DeviceFacts& f = DeviceInfo::facts();
    std::string subject;
    switch (_adsSettings->deviceSettings.platform) {
        case DeviceType::Ios: subject = f.operatingSystem; break;
        case DeviceType::Android: subject = f.deviceModel; break;
        default: return;
    }
    Log::info("========== Current Device: " + subject + json + " =============");
    const std::string lowSubject = lower(subject);
    for (const std::string& model : lowendDevices.Devices) {
        // Entries should not be empty, because an empty text is found in every subject.
        if (lowSubject.find(lower(model)) == std::string::npos) continue;
        Log::info("========== " + f.deviceModel + " Falls in low End Devices =============");
        SetAdsControl(DeviceLowMemorySettings{true, false});
        // One match is enough; going on would only write the same sets again.
        return;
    }
}

// Writes the low-memory set over whatever is in force, without raising the low-end or limit-ads
// flag. A later CheckDevice can replace these switches, while LowMemoryAdsSettings stays true.
void DeviceSettingsManager::ApplyLowMemorySettings() {
    if (!_adsSettings) return;
    Log::info("========== Applying Low Memory Ads Settings =============");
    LowMemoryAdsSettings = true;
    const DeviceSettings& ds = _adsSettings->deviceSettings;
    applySwitches(adConstants(), ds.lowMemorySettings, ds.limitadsettings.AdmobAppOpenAd);
}

// Leaves AdConstants and the all-devices set of the copy alone. The new values count from the next
// CheckDevice or SetAdsControl that works on this copy.
void DeviceSettingsManager::GetJsonText(const std::string& json) {
    DeviceSettingsJson read;
    if (!ReadIntoCopy(json, read)) return;
    DeviceSettings& ds = _adsSettings->deviceSettings;
    ds.lowEndDeviceSettings = read.lowEndDeviceSettings;
    ds.limitadsettings = read.limitadsettings;
    ds.lowMemorySettings = read.lowMemorySettings;
    // The test for an empty list is needed because front() on an empty vector is undefined.
    Log::info(std::string("Device settings are: ") +
              (ds.androidSettings.empty() ? "no Android rules" : enumName(ds.androidSettings.front().os)));
}

// Works on its argument alone and does not need the rules copy.
std::string DeviceSettingsManager::SaveJson(const DeviceSettings& settings) {
    std::string json = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(settings, false)).dump();
    Log::info("Json String: " + json + "\n ============= Json Ends here ==============");
    return json;
}

// The texts must match the spelling in the OS description, since CheckDevice searches for them
// there: with a minor number up to 9.0, without one from 10 on. An enumeration value without a
// case here gives an empty name, and CheckDevice then never evaluates its rules.
std::string DeviceSettingsManager::GetAndroidOSName(const AndroidDevice& device) {
    switch (device.os) {
        case AndroidOS::Android_5_0: return "Android OS 5.0";
        case AndroidOS::Android_5_1: return "Android OS 5.1";
        case AndroidOS::Android_6_0: return "Android OS 6.0";
        case AndroidOS::Android_7_0: return "Android OS 7.0";
        case AndroidOS::Android_7_1: return "Android OS 7.1";
        case AndroidOS::Android_8_0: return "Android OS 8.0";
        case AndroidOS::Android_8_1: return "Android OS 8.1";
        case AndroidOS::Android_9_0: return "Android OS 9.0";
        case AndroidOS::Android_10: return "Android OS 10";
        case AndroidOS::Android_11: return "Android OS 11";
        case AndroidOS::Android_12: return "Android OS 12";
        case AndroidOS::Any: break;
    }
    return "";
}

std::string DeviceSettingsManager::GetIOSOSName(const IOSDevice& device) {
    const std::string description = lower(DeviceInfo::facts().operatingSystem);
    const std::string ipad = lower("iPadOS");
    // Both sides of the search are in lower case, while the prefix keeps its mixed case for the
    // result.
    const std::string prefix = description.find(ipad) != std::string::npos ? "iPadOS " : "IOS ";
    switch (device.os) {
        case IOSOS::IOS_11: return prefix + "11";
        case IOSOS::IOS_12: return prefix + "12";
        case IOSOS::IOS_13: return prefix + "13";
        case IOSOS::IOS_14: return prefix + "14";
        case IOSOS::IOS_15:
            Log::info("Device Checking : " + description + " with " + ipad);
            return prefix + "15";
        case IOSOS::IOS_16: return prefix + "16";
        case IOSOS::Any: break;
    }
    return "";
}
