/*
 * Checks how device rules are written to JSON and read back. The model form writes enum values as
 * numbers and keeps the battery threshold inside the hardware block; the readable form writes
 * names and repeats the threshold outside it. One read function accepts both forms and fills a
 * DeviceSettingsJson, or returns an error with a text. The last test checks the two components
 * whose SaveJson writes the readable form.
 */
#include "telemetry/DeviceSettingsCodec.h"

#include <gtest/gtest.h>

#include "telemetry/AdsSettings.h"
#include "telemetry/DeviceSettingsManager.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;

namespace {

// One rule per platform plus a few values that differ from the defaults, so a field lost on the
// way shows up. The battery threshold of 15 differs from the default 20 for that reason.
DeviceSettings sample() {
    DeviceSettings s;
    AndroidDevice ten;
    ten.os = AndroidOS::Android_10;
    ten.deviceHardware.threshold_SystemMemory = 3072;
    ten.deviceHardware.onLowMemorySettings = {true, false};
    ten.deviceHardware.threshold_BatteryLevel = 15;
    s.androidSettings = {ten};
    IOSDevice ios;
    ios.os = IOSOS::IOS_15;
    s.iosSettings = {ios};
    s.allDevicesSettings.banner = true;
    s.allDevicesSettings.AdDelay = 7;
    s.limitadsettings.AdmobAppOpenAd = true;
    return s;
}

// Compares pieces of the text rather than parsed values, because key order and number form are
// part of what is checked.
TEST(DeviceSettingsCodecTest, ModelFormWritesNumbersAndTheInnerThresholdOnly) {
    const std::string json = DeviceSettingsCodec::modelJson(sample()).dump();
    // rfind with position 0 matches only at the start, so this is a prefix test. Android_10 is
    // written as 9 and the platform as 0.
    EXPECT_EQ(json.rfind("{\"platform\":0,\"androidSettings\":[{\"os\":9,\"deviceHardware\":{\"threshold_SystemMemory\":3072,"
                         "\"onLowMemorySettings\":{\"lowEndDevice\":true,\"limitAds\":false},",
                         0),
              0u)
        << json;
    // The threshold is followed directly by the battery switches, which places it inside the
    // hardware block.
    EXPECT_NE(json.find("\"threshold_BatteryLevel\":15,\"onLowBatterySettings\""), std::string::npos);
    EXPECT_NE(json.find("\"iosSettings\":[{\"os\":5,"), std::string::npos);
    EXPECT_NE(json.find("\"allDevicesSettings\":{\"AdDelay\":7,\"firstAppOpenAdSession\":0,\"showAppOpenAfterEveryAd\":false,"
                        "\"banner\":true,\"adaptiveBanner\":false,\"native\":false,\"staticAd\":false,\"interstitialAd\":false,"
                        "\"RewardedAd\":false,\"RewardedInterstitialAd\":false,\"ApplovinAppOpenAd\":false,\"AdmobAppOpenAd\":false}"),
              std::string::npos);
    // Keys in declaration order.
    EXPECT_LT(json.find("lowEndDeviceSettings"), json.find("limitadsettings"));
    EXPECT_LT(json.find("limitadsettings"), json.find("lowMemorySettings"));
}

// Writing and reading the readable form must give back an equal object. The model form of the same
// settings must read to the same rule, apart from the outer threshold it does not carry.
TEST(DeviceSettingsCodecTest, ReadableFormRoundTripsAndModelFormReadsTheSameRule) {
    const DeviceSettings s = sample();
    const DeviceSettingsJson readable = DeviceSettingsCodec::toReadable(s);
    const std::string text = DeviceSettingsCodec::readableJson(readable).dump();
    EXPECT_NE(text.find("{\"platform\":\"Android\",\"androidSettings\":[{\"os\":\"Android_10\",\"deviceHardware\":{"), std::string::npos);
    EXPECT_NE(text.find("\"threshold_BatteryLevel\":15}]"), std::string::npos);  // outer threshold closes the rule

    DeviceSettingsJson back, fromModel;
    std::string error;
    ASSERT_EQ(DeviceSettingsCodec::read(text, back, error), DeviceSettingsCodec::Read::Ok) << error;
    EXPECT_EQ(back, readable);

    ASSERT_EQ(DeviceSettingsCodec::read(DeviceSettingsCodec::modelJson(s).dump(), fromModel, error), DeviceSettingsCodec::Read::Ok);
    EXPECT_EQ(fromModel.androidSettings[0].os, "Android_10");  // 9 reads as its name
    // The inner threshold of 15 survives in the hardware block, while the outer one below falls
    // back to 20; reading does not copy one into the other.
    EXPECT_EQ(fromModel.androidSettings[0].deviceHardware, s.androidSettings[0].deviceHardware);
    EXPECT_EQ(fromModel.androidSettings[0].threshold_BatteryLevel, 20);  // no outer threshold: the default
    EXPECT_EQ(fromModel.iosSettings[0].os, "IOS_15");
    EXPECT_EQ(fromModel.allDevicesSettings, s.allDevicesSettings);
}

// The two thresholds are independent when read: 55 inside leaves the outer one at its default of
// 20, and the second rule sets only the outer one, to 5.
TEST(DeviceSettingsCodecTest, OuterBatteryThresholdDefaultsToTwentyWhateverTheHardwareSays) {
    DeviceSettingsJson r;
    std::string error;
    ASSERT_EQ(DeviceSettingsCodec::read(R"({"platform":"Android","androidSettings":[
        {"os":"Android_10","deviceHardware":{"threshold_BatteryLevel":55}},
        {"os":"9","threshold_BatteryLevel":5}]})",
                                        r, error),
              DeviceSettingsCodec::Read::Ok)
        << error;
    ASSERT_EQ(r.androidSettings.size(), 2u);
    EXPECT_EQ(r.androidSettings[0].threshold_BatteryLevel, 20);
    EXPECT_EQ(r.androidSettings[0].deviceHardware.threshold_BatteryLevel, 55);
    EXPECT_EQ(r.androidSettings[0].deviceHardware.threshold_SystemMemory, 2048);  // missing keys keep defaults
    // The text 9 is taken as the enum number, so it gives Android_10 and not the release called 9.
    EXPECT_EQ(r.androidSettings[1].os, "Android_10");                            // digits in text
    EXPECT_EQ(r.androidSettings[1].threshold_BatteryLevel, 5);
}

// Names must match exactly and belong to the right enum. The cases are wrong letter case, an
// unknown platform, an unknown version, a number outside the enum and an Android name in an iOS
// rule.
TEST(DeviceSettingsCodecTest, NamesThatAreNoValueDoNotRead) {
    const char* bad[] = {R"({"platform":"android"})", R"({"platform":"IOS"})", R"({"androidSettings":[{"os":"Android_13"}]})",
                         R"({"androidSettings":[{"os":42}]})", R"({"iosSettings":[{"os":"Android_10"}]})"};
    for (const char* text : bad) {
        DeviceSettingsJson r;
        std::string error;
        EXPECT_EQ(DeviceSettingsCodec::read(text, r, error), DeviceSettingsCodec::Read::Error) << text;
        EXPECT_NE(error.find("names no"), std::string::npos) << error;
    }
}

// The list of weak phones is an object with one Devices array of strings.
TEST(DeviceSettingsCodecTest, LowEndListShape) {
    LowEndDevicesRoot root;
    root.Devices = {"Vivo 2007", "OPPO CPH1853"};
    EXPECT_EQ(DeviceSettingsCodec::lowEndJson(root.Devices).dump(), R"({"Devices":["Vivo 2007","OPPO CPH1853"]})");
    LowEndDevices read;
    std::string error;
    ASSERT_EQ(DeviceSettingsCodec::readLowEnd(R"({"Devices":["A"]})", read, error), DeviceSettingsCodec::Read::Ok);
    // A fresh LowEndDevices already holds two models, so a result of just A shows that reading
    // replaces the list and does not append to it.
    EXPECT_EQ(read.Devices, std::vector<std::string>{"A"});
    // An element that is not a string fails the read.
    EXPECT_EQ(DeviceSettingsCodec::readLowEnd(R"({"Devices":[1]})", read, error), DeviceSettingsCodec::Read::Error);
    EXPECT_EQ(LowEndDevices{}.Devices, (std::vector<std::string>{"Vivo 2007", "OPPO CPH1853"}));
}

// These tests need objects in a scene and the captured log, which the plain codec tests above do
// without.
class SaveJsonTest : public TelemetryFixture {};

// Both components offer SaveJson, but their results differ in the all-devices block.
TEST_F(SaveJsonTest, TemplateWritesTheReadableFormAndTheManagerLeavesAllDevicesUnset) {
    const DeviceSettings s = sample();
    auto* settings = make("T")->AddComponent<AdsSettings>();
    const std::string full = settings->SaveJson(s);
    EXPECT_EQ(full, DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(s)).dump());
    EXPECT_TRUE(log.has("Json String: " + full + "\n ============= Json Ends here =============="));

    auto* manager = make("P")->AddComponent<DeviceSettingsManager>();
    DeviceSettingsJson twin;
    std::string error;
    ASSERT_EQ(DeviceSettingsCodec::read(manager->SaveJson(s), twin, error), DeviceSettingsCodec::Read::Ok);
    // The sample sets the banner and a delay of 7 in this block, so equality with a default
    // AdsControl shows that the manager did not write them.
    EXPECT_EQ(twin.allDevicesSettings, AdsControl{});
    EXPECT_EQ(twin.limitadsettings, s.limitadsettings);
    // The outer threshold is filled from the 15 in the hardware block, so it does not fall back to
    // 20.
    EXPECT_EQ(twin.androidSettings[0].threshold_BatteryLevel, 15);
}

}  // namespace
