/*
 * Checks how device rules and a device's memory, battery and system description turn into the
 * engine's ad switches. A test describes a device with setDevice, hands the rules to a manager
 * both as a template object and as JSON, calls ApplyDeviceSettings and reads the flags in
 * AdConstants. The flags and the expected switch set are both reduced to Seven, so one comparison
 * tells which set was written last. Loops call freshEngine for each case, because flags written by
 * one case would otherwise carry into the next; the log outlives that call and is cleared by hand
 * where a test needs it empty.
 */
#include "engine/render/Renderer.h"
#include "telemetry/DeviceSettingsManager.h"

#include <gtest/gtest.h>

#include <array>

#include "telemetry/DeviceSettingsCodec.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;

namespace {

// Each switch set has its own pattern and delay, so the flags tell which set wrote them.
AdsControl set(int delay, std::array<bool, 9> s) {
    AdsControl c;
    // The delay identifies the set: 1 to 4 for the four sets below, against 0 at launch.
    c.AdDelay = delay;
    // Indexes 0 to 6 are the switches that Seven compares; 7 and 8, adaptive banner and second
    // app-open, are checked on their own because they can come from a different set.
    c.banner = s[0];
    c.native = s[1];
    c.staticAd = s[2];
    c.interstitialAd = s[3];
    c.RewardedAd = s[4];
    c.RewardedInterstitialAd = s[5];
    c.ApplovinAppOpenAd = s[6];
    c.adaptiveBanner = s[7];
    c.AdmobAppOpenAd = s[8];
    return c;
}
// Its adaptive and second app-open switches are false: the set never writes them.
const AdsControl kAll = set(1, {true, true, true, true, true, true, true, false, false});
// Its last two switches are the opposite of those in kLimit. A low-end phone takes adaptive from
// here (false) and app-open from kLimit (false), so swapping the sources would give true for both.
const AdsControl kLowEnd = set(2, {false, true, false, true, false, true, false, false, true});
const AdsControl kLimit = set(3, {true, false, true, false, false, false, true, true, false});
const AdsControl kLowMemory = set(4, {false, false, true, true, false, false, true, false, true});

// The seven switches and the delay, as the flags hold them now.
struct Seven {
    bool banner, native, staticAd, interstitial, rewarded, rewardedInterstitial, applovin;
    int delay;
    // Compares the delay too. That matters for kAll, whose seven switches are all true just like
    // the launch values: only delay 1 against 0 tells them apart.
    bool operator==(const Seven&) const = default;
};
Seven flags(const AdConstants& a) {
    // Positional, so the order must follow the fields of Seven; two swapped bools would still
    // compile. The same holds for of() below.
    return {a.showBannerAd,       a.showNativeBannerAd, a.showStaticAd,        a.showInterstitialAd,
            a.showRewardedAd,     a.showRewardedInterstitialAd, a.showApplovinAppOpen, a.adDelay};
}
Seven of(const AdsControl& c) {
    return {c.banner, c.native, c.staticAd, c.interstitialAd, c.RewardedAd, c.RewardedInterstitialAd, c.ApplovinAppOpenAd, c.AdDelay};
}

// One Any rule: memory marks low-end, battery marks ad-limited (threshold 20 %).
DeviceSettings rules() {
    DeviceSettings s;
    AndroidDevice any;
    any.os = AndroidOS::Any;
    any.deviceHardware.threshold_SystemMemory = 2048;
    // The pair is {low-end, ad-limited}: the memory check marks the first, the battery check below
    // marks the second.
    any.deviceHardware.onLowMemorySettings = {true, false};
    // Below the 1024 that most tests give as graphics memory, so this check stays quiet unless a
    // test raises the threshold.
    any.deviceHardware.threshold_GraphicsMemory = 256;
    any.deviceHardware.onlowGraphicsMemorySettings = {false, false};
    any.deviceHardware.threshold_BatteryLevel = 20;
    any.deviceHardware.onLowBatterySettings = {false, true};
    s.androidSettings = {any};
    s.allDevicesSettings = kAll;
    s.lowEndDeviceSettings = kLowEnd;
    s.limitadsettings = kLimit;
    s.lowMemorySettings = kLowMemory;
    return s;
}

class DeviceSettingsManagerTest : public TelemetryFixture {
protected:
    // The plug-in object with its manager; the rules go in as readable JSON
    // (the battery threshold of each rule rides outside, as remote JSON has it).
    DeviceSettingsManager* manager(const DeviceSettings& s, const std::string& json = "") {
        // The template always carries s, even when a test passes its own JSON. The tests for
        // missing sets rely on this: a value absent from the JSON can then be traced to the
        // template.
        SceneObject* proto = make("AdsSettingsTemplate");
        proto->AddComponent<AdsSettings>()->deviceSettings = s;
        SceneObject* host = make("PluginObject");
        auto* m = host->AddComponent<DeviceSettingsManager>();
        m->_adsSettingsPrefab.name = "AdsSettings";
        m->_adsSettingsPrefab.root = Ref<SceneObject>(proto);
        // Without explicit JSON the text is made from the same rules, so template and JSON agree.
        m->deviceSettingsJson = json.empty() ? DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(s)).dump() : json;
        return m;
    }
};

struct Row {
    const char* name;
    int memoryMB;
    double battery;
    // Expected results, not inputs: with the thresholds in rules(), 1024 MB gives lowEnd and
    // battery 0.1 gives limit.
    bool lowEnd, limit;
    AdsControl seven;  // source of the seven switches and the delay
    bool adaptive, admob;  // expected
};

TEST_F(DeviceSettingsManagerTest, ClassificationGivesTheSwitchesOfItsRow) {
    const Row table[] = {
        // Not classified: the all-devices set; adaptive and second app-open untouched (true).
        {"ordinary", 4096, 0.9, false, false, kAll, true, true},
        // Low-end only: the all-devices set overwrites the seven; adaptive from low-end, app-open from limit-ads.
        {"low-end", 1024, 0.9, true, false, kAll, kLowEnd.adaptiveBanner, kLimit.AdmobAppOpenAd},
        // Ad-limited only: the all-devices set overwrites the seven; both others from limit-ads.
        {"ad-limited", 4096, 0.1, false, true, kAll, kLimit.adaptiveBanner, kLimit.AdmobAppOpenAd},
        // Both: ApplyAllAdsSettings is skipped, the limit-ads set everywhere.
        {"low-end and ad-limited", 1024, 0.1, true, true, kLimit, kLimit.adaptiveBanner, kLimit.AdmobAppOpenAd},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Back to launch values, without which "untouched (true)" in the first row would prove
        // nothing.
        freshEngine();
        setDevice("Android OS 13 / API-33", row.memoryMB, 1024, row.battery);
        // Starts from a non-zero sample count so that the drop to 0 on low-end phones is visible,
        // and so that the other rows can show it is left alone.
        engine->service<Renderer>().setMultisample(4);
        manager(rules())->ApplyDeviceSettings();
        EXPECT_EQ(AdConstants::of(*engine).isLowEndDevice, row.lowEnd);
        EXPECT_EQ(engine->service<Renderer>().multisample(), row.lowEnd ? 0 : 4) << "the low-end tier draws without multisampling";
        EXPECT_EQ(AdConstants::of(*engine).limitAds, row.limit);
        EXPECT_EQ(flags(AdConstants::of(*engine)), of(row.seven));
        EXPECT_EQ(AdConstants::of(*engine).showAdaptiveBannerAd, row.adaptive);
        EXPECT_EQ(AdConstants::of(*engine).showAdmobAppOpen, row.admob);
    }
    // The log keeps its lines across the four engines, so this is a total: four rows less the one
    // with both flags.
    EXPECT_EQ(log.count("applying all settings"), 3);  // skipped only for both flags
}

TEST_F(DeviceSettingsManagerTest, MirrorsAndTheTwelveLineSummaryFollowTheFlags) {
    // 1024 MB is under 2048 and 10 percent is under 20, so both flags are set and the values below
    // are those of kLimit.
    setDevice("Android OS 13", 1024, 1024, 0.1);
    DeviceSettingsManager* m = manager(rules());
    m->ApplyDeviceSettings();
    EXPECT_TRUE(m->lowEndDeviceSettings);
    EXPECT_TRUE(m->LimitAdsDeviceSettings);
    EXPECT_EQ(m->ShowBanner, kLimit.banner);
    EXPECT_EQ(m->showAppOpenAd, kLimit.ApplovinAppOpenAd);
    // Matched as one string, so the order, spelling and line breaks of the summary all count. Low
    // memory reads False because ApplyLowMemorySettings was not called, although the phone is low
    // on memory.
    EXPECT_TRUE(log.has("<================ Current Ads Settings ================>\nIs Low End: True\nIs Limit Ads: True\n"
                        "Is Low Memory Ads: False\nShow Banner Ads: True\nshow Native Banner Ad: False\n"
                        "Show Static Ad: True\nShow Interstitial Ad: False\nShow Rewarded Ad: False\n"
                        "Show Rewarded Interstitial Ad: False\nShow App Open Ad: True\n"
                        "<================ End ================>"));
}

TEST_F(DeviceSettingsManagerTest, LowMemoryAndModelListApplyTheirSets) {
    // 8192 MB and 90 percent fire no check, so the test starts from the plain all-devices set.
    setDevice("Android OS 13", 8192, 1024, 0.9, "OPPO CPH1853 (Retail)");
    DeviceSettingsManager* m = manager(rules());
    m->ApplyDeviceSettings();
    EXPECT_EQ(flags(AdConstants::of(*engine)), of(kAll));

    m->ApplyLowMemorySettings();
    EXPECT_TRUE(m->LowMemoryAdsSettings);
    EXPECT_EQ(flags(AdConstants::of(*engine)), of(kLowMemory));
    // False here, where the flag was still true from launch after the first call, so the
    // low-memory set did write it.
    EXPECT_EQ(AdConstants::of(*engine).showAdaptiveBannerAd, kLowMemory.adaptiveBanner);
    EXPECT_EQ(AdConstants::of(*engine).showAdmobAppOpen, kLimit.AdmobAppOpenAd);  // the limit-ads set's switch
    // Applying the low-memory set does not classify the phone as low-end; the next step does that.
    EXPECT_FALSE(AdConstants::of(*engine).isLowEndDevice);

    // The model list matches without regard to letter case and marks the phone low-end.
    m->ApplyDeviceModelSettings(R"({"Devices": ["Vivo 2007", "oppo cph1853"]})");
    // The list entry "oppo cph1853" is shorter than the reported "OPPO CPH1853 (Retail)", so a
    // partial match has to be enough.
    EXPECT_TRUE(AdConstants::of(*engine).isLowEndDevice);
    // On this path the low-end set keeps the seven switches. In ApplyDeviceSettings the
    // all-devices set overwrites them for a phone that is low-end only.
    EXPECT_EQ(flags(AdConstants::of(*engine)), of(kLowEnd));
    EXPECT_TRUE(log.has("========== OPPO CPH1853 (Retail) Falls in low End Devices ============="));
}

TEST_F(DeviceSettingsManagerTest, HardwareChecksFireAtTheirThresholds) {
    struct Case {
        const char* name;
        int memoryMB;
        double battery;
        bool lowEnd, limit;
    };
    // Pairs on either side of each threshold: a check fires at or below its value. Battery is a
    // fraction on the device and a percentage in the rule, so 0.2 is compared as 20 and 0.21 as
    // 21.
    const Case cases[] = {
        {"memory equal to the threshold fires", 2048, 0.9, true, false},
        {"memory one above does not", 2049, 0.9, false, false},
        {"battery at 0.2 meets 20 percent", 4096, 0.2, false, true},
        {"battery at 0.21 does not", 4096, 0.21, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshEngine();
        setDevice("Android OS 13", c.memoryMB, 1024, c.battery);
        manager(rules())->ApplyDeviceSettings();
        EXPECT_EQ(AdConstants::of(*engine).isLowEndDevice, c.lowEnd);
        EXPECT_EQ(AdConstants::of(*engine).limitAds, c.limit);
    }
}

TEST_F(DeviceSettingsManagerTest, UnknownBatterySkipsTheBatteryCheckOnce) {
    DeviceSettings s = rules();
    s.androidSettings.push_back(s.androidSettings[0]);  // two Any rules: two battery checks
    // Battery -1 means unknown. Compared as a number it would lie below 20 and mark the phone
    // ad-limited, so the check has to be skipped instead.
    setDevice("Linux 6.1", 4096, 1024, -1);
    manager(s)->ApplyDeviceSettings();
    EXPECT_FALSE(AdConstants::of(*engine).limitAds);
    EXPECT_FALSE(log.has("Has low Battery"));
    // Two rules ask for the battery, yet the message appears once.
    EXPECT_EQ(log.count("Battery level unknown"), 1);
}

TEST_F(DeviceSettingsManagerTest, VersionRulesMatchTheDescriptionAndAnyRulesStandIn) {
    DeviceSettings s = rules();
    AndroidDevice ten;
    ten.os = AndroidOS::Android_10;
    ten.deviceHardware.threshold_SystemMemory = 4096;
    // Marks ad-limited where the Any rule marks low-end for the same memory, so the resulting flag
    // tells which rule fired.
    ten.deviceHardware.onLowMemorySettings = {false, true};
    // Zero thresholds keep the graphics and battery checks of this rule from firing on the devices
    // used here, leaving memory as its one trigger.
    ten.deviceHardware.threshold_GraphicsMemory = 0;
    ten.deviceHardware.threshold_BatteryLevel = 0;
    // Placed first, so androidSettings[0] is the Android 10 rule that is changed further down.
    s.androidSettings.insert(s.androidSettings.begin(), ten);

    // Android 10 with 1 GB: the version rule fires, so the Any rule (which
    // would mark the phone low-end) is not evaluated.
    setDevice("Android OS 10 / API-29", 1024, 1024, 0.9);
    manager(s)->ApplyDeviceSettings();
    EXPECT_TRUE(log.has("========== Android OS 10 Detected ============="));
    EXPECT_TRUE(log.has("========== Android OS 10 Has low Ram than threshold ============="));
    EXPECT_TRUE(AdConstants::of(*engine).limitAds);
    EXPECT_FALSE(AdConstants::of(*engine).isLowEndDevice);
    // The shared beginning of the Any rule's messages, so a memory, graphics or battery check by
    // that rule would be caught.
    EXPECT_FALSE(log.has("========== Any Has low"));

    // A version rule that matches but fires nothing leaves the Any rules to judge.
    freshEngine();
    // The new engine does not empty the log, and lines from the run above would satisfy or spoil
    // the checks below.
    log.lines.clear();
    setDevice("Android OS 10 / API-29", 1024, 1024, 0.1);
    // 1024 MB is now above the version rule's 512, so it is detected without firing. The Any rule
    // then fires on memory (1024 against 2048) and on battery (10 against 20).
    s.androidSettings[0].deviceHardware.threshold_SystemMemory = 512;
    manager(s)->ApplyDeviceSettings();
    EXPECT_TRUE(log.has("========== Android OS 10 Detected ============="));
    EXPECT_TRUE(log.has("========== Any Has low Ram than threshold ============="));
    EXPECT_TRUE(log.has("========== Any Has low Battery than threshold ============="));
    EXPECT_TRUE(AdConstants::of(*engine).isLowEndDevice && AdConstants::of(*engine).limitAds);

    // Android 13 has no version rule: judged by the Any rules only.
    freshEngine();
    log.lines.clear();
    setDevice("Android OS 13 / API-33", 1024, 1024, 0.9);
    manager(s)->ApplyDeviceSettings();
    EXPECT_FALSE(log.has("Detected"));
    EXPECT_TRUE(AdConstants::of(*engine).isLowEndDevice);
}

TEST_F(DeviceSettingsManagerTest, AFiringCheckWithoutClassificationReappliesEarlierSets) {
    DeviceSettings s = rules();
    s.androidSettings[0].deviceHardware.onlowGraphicsMemorySettings = {false, false};
    // The device has 1024 of graphics memory, so this check fires but marks nothing itself. The
    // low-end flag left by the memory check makes it apply the low-end set again.
    s.androidSettings[0].deviceHardware.threshold_GraphicsMemory = 2048;  // fires after memory
    setDevice("Android OS 13", 1024, 1024, 0.9);
    manager(s)->ApplyDeviceSettings();
    // Once for the memory check and once for the graphics check.
    EXPECT_EQ(log.count("========== Applying Low End Settings ============="), 2);
}

TEST_F(DeviceSettingsManagerTest, BothJsonFormsGiveTheSameSwitches) {
    DeviceSettings s = rules();
    const std::string readable = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(s)).dump();
    const std::string model = DeviceSettingsCodec::modelJson(s).dump();  // numbers; battery thresholds read as 20
    std::string digits = readable;
    // Third form: enum values as digits inside quotes. Both lengths match the text being replaced,
    // and if the text is not found, replace throws instead of leaving the JSON unchanged.
    digits.replace(digits.find("\"os\":\"Any\""), 10, "\"os\":\"0\"");
    digits.replace(digits.find("\"platform\":\"Android\""), 20, "\"platform\":\"0\"");
    for (const std::string& json : {readable, model, digits}) {
        SCOPED_TRACE(json);
        freshEngine();
        // Battery sits exactly on the threshold of 20, so a form that produced a lower one would
        // leave limitAds false and fail below.
        setDevice("Android OS 13", 1024, 1024, 0.2);
        manager(s, json)->ApplyDeviceSettings();
        EXPECT_TRUE(AdConstants::of(*engine).isLowEndDevice && AdConstants::of(*engine).limitAds);
        EXPECT_EQ(flags(AdConstants::of(*engine)), of(kLimit));
    }
}

TEST_F(DeviceSettingsManagerTest, EmptyJsonFallsBackToTheTemplatesRulesThresholdsIncluded) {
    setDevice("Android OS 13", 1024, 1024, 0.9);
    // Set up by hand because manager() would fill in the JSON that has to stay empty here.
    SceneObject* proto = make("T");
    DeviceSettings tmpl = rules();
    // 10 for the first rule instead of the 20 from rules(), so the check at the end can tell a
    // kept template value from a replaced one.
    for (size_t i = 0; i < tmpl.androidSettings.size(); ++i) tmpl.androidSettings[i].deviceHardware.threshold_BatteryLevel = int(10 + i);
    proto->AddComponent<AdsSettings>()->deviceSettings = tmpl;
    auto* m = make("P")->AddComponent<DeviceSettingsManager>();
    m->_adsSettingsPrefab.root = Ref<SceneObject>(proto);
    m->ApplyDeviceSettings();
    // The empty field is filled with the readable form of the template's rules.
    EXPECT_EQ(m->deviceSettingsJson, DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(tmpl)).dump());
    ASSERT_TRUE(m->_adsSettings);
    EXPECT_EQ(m->_adsSettings->gameObject().transform().parent(), &m->transform());  // the copy is a child
    EXPECT_TRUE(AdConstants::of(*engine).isLowEndDevice);
    // Filled in the readable form: the template's battery thresholds stay the effective ones.
    ASSERT_EQ(m->_adsSettings->deviceSettings.androidSettings.size(), tmpl.androidSettings.size());
    for (size_t i = 0; i < tmpl.androidSettings.size(); ++i)
        EXPECT_EQ(m->_adsSettings->deviceSettings.androidSettings[i].deviceHardware.threshold_BatteryLevel, int(10 + i));
}

TEST_F(DeviceSettingsManagerTest, UnreadableRulesStopTheApplication) {
    const std::string good = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(rules())).dump();
    std::string lowerPlatform = good, badOs = good, noOs = good, noPlatform = good;
    // Each edit breaks one thing in otherwise good JSON: the case of a value, an unknown name, or
    // the case of a key. Keys match exactly, so "OS" counts as a missing "os".
    lowerPlatform.replace(lowerPlatform.find("\"Android\""), 9, "\"android\"");
    badOs.replace(badOs.find("\"Any\""), 5, "\"Android10\"");
    noOs.replace(noOs.find("\"os\""), 4, "\"OS\"");
    noPlatform.replace(noPlatform.find("\"platform\""), 10, "\"Platform\"");
    struct Case {
        // The JSON under test; the template beside it still holds good rules, and a rejected text
        // must not fall back to them.
        std::string json;
        const char* error;  // empty: stops silently
    };
    const Case cases[] = {
        {lowerPlatform, "platform: \"android\" names no DeviceType value"},
        {badOs, "androidSettings[0].os: \"Android10\" names no AndroidOS value"},
        {noOs, "androidSettings[0].os: missing"},
        {noPlatform, "platform: missing"},
        {"{\"platform\": \"Android\", ", "not valid JSON"},
        {"{\"allDevicesSettings\": {\"banner\": \"yes\"}}", "allDevicesSettings.banner: expected true or false"},
        {"null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        freshEngine();
        log.lines.clear();
        // With readable rules this device would get both flags, so flags that stay false show that
        // nothing was applied.
        setDevice("Android OS 13", 1024, 1024, 0.1);
        manager(rules(), c.json)->ApplyDeviceSettings();
        EXPECT_FALSE(AdConstants::of(*engine).isLowEndDevice || AdConstants::of(*engine).limitAds);
        EXPECT_EQ(flags(AdConstants::of(*engine)), (Seven{true, true, true, true, true, true, true, 0}));  // launch values
        EXPECT_FALSE(log.has("applying all settings"));
        // Tests the first character, which is the terminator for an empty string. That is the
        // "null" case: valid JSON without rules, which stops without a rejection message.
        if (*c.error) EXPECT_TRUE(log.has(c.error));
        else EXPECT_FALSE(log.has("rejected"));
    }
}

TEST_F(DeviceSettingsManagerTest, NoAndroidRulesAppliesTheAllDevicesSet) {
    DeviceSettings s = rules();
    s.androidSettings.clear();
    // Low enough for every check in rules() to fire, so the false flags come from the cleared rule
    // list.
    setDevice("Android OS 13", 512, 128, 0.01);
    manager(s)->ApplyDeviceSettings();
    EXPECT_FALSE(AdConstants::of(*engine).isLowEndDevice || AdConstants::of(*engine).limitAds);
    EXPECT_EQ(flags(AdConstants::of(*engine)), of(kAll));
}

TEST_F(DeviceSettingsManagerTest, ASwitchSetMissingFromTheJsonKeepsTheShippedOneAndIsLogged) {
    // An ordinary phone: only the all-devices set decides.
    const char* keys[] = {"allDevicesSettings", "lowEndDeviceSettings", "limitadsettings", "lowMemorySettings"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        freshEngine();
        DeviceSettings s = rules();
        // Made from the same s that goes into the template, so after the erase below the template
        // is the one place that still holds the missing set.
        nlohmann::ordered_json j = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(s));
        j.erase(key);
        // Above all the thresholds: no check fires, and kAll is expected whichever key was
        // removed.
        setDevice("Android OS 13", 8192, 4096, 0.9);
        DeviceSettingsManager* m = manager(s, j.dump());
        m->ApplyDeviceSettings();
        EXPECT_EQ(flags(AdConstants::of(*engine)), of(kAll)) << "rewarded ads stay on";
        // The manager's own copy of the settings after the JSON was read into it. All four sets
        // must be complete: three from the JSON, the erased one from the template.
        const DeviceSettings& kept = m->_adsSettings->deviceSettings;
        EXPECT_EQ(kept.allDevicesSettings, kAll);
        EXPECT_EQ(kept.lowEndDeviceSettings, kLowEnd);
        EXPECT_EQ(kept.limitadsettings, kLimit);
        EXPECT_EQ(kept.lowMemorySettings, kLowMemory);
        EXPECT_TRUE(log.has(std::string("Device settings JSON has no ") + key));
    }
}

TEST_F(DeviceSettingsManagerTest, OperatingSystemNames) {
    // Every version: one misspelt name and that version's rules never match.
    const std::pair<AndroidOS, const char*> names[] = {
        {AndroidOS::Any, ""},
        {AndroidOS::Android_5_0, "Android OS 5.0"}, {AndroidOS::Android_5_1, "Android OS 5.1"},
        {AndroidOS::Android_6_0, "Android OS 6.0"}, {AndroidOS::Android_7_0, "Android OS 7.0"},
        {AndroidOS::Android_7_1, "Android OS 7.1"}, {AndroidOS::Android_8_0, "Android OS 8.0"},
        {AndroidOS::Android_8_1, "Android OS 8.1"}, {AndroidOS::Android_9_0, "Android OS 9.0"},
        {AndroidOS::Android_10, "Android OS 10"},   {AndroidOS::Android_11, "Android OS 11"},
        {AndroidOS::Android_12, "Android OS 12"},
    };
    // The empty braces stand for default hardware rules; the name depends on the version alone.
    for (auto& [os, name] : names) EXPECT_EQ(DeviceSettingsManager::GetAndroidOSName({os, {}}), name) << enumName(os);
    // Enumerators count from 0, so the last value plus one is their number: 11 + 1 against 12
    // rows. A version inserted before Android_12 needs a row here.
    EXPECT_EQ(std::size(names), size_t(AndroidOS::Android_12) + 1);  // no version left out
    auto* m = make("P")->AddComponent<DeviceSettingsManager>();
    setDevice("iPadOS 15.4", 4096, 1024, 0.5);
    // The prefix follows the description the device reports, so IOS_15 becomes "iPadOS 15" on a
    // tablet.
    EXPECT_EQ(m->GetIOSOSName({IOSOS::IOS_15, {}}), "iPadOS 15");
    EXPECT_TRUE(log.has("Device Checking : ipados 15.4 with ipados"));
    setDevice("iOS 16.1", 4096, 1024, 0.5);
    // The same manager now answers with the other prefix, so the name has to be worked out from
    // the current device at each call. It is spelt "IOS", not "iOS" as the device reports it.
    EXPECT_EQ(m->GetIOSOSName({IOSOS::IOS_16, {}}), "IOS 16");
    EXPECT_EQ(m->GetIOSOSName({IOSOS::Any, {}}), "");
}

}  // namespace
