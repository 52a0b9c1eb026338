/*
 * Feeds JSON device profiles to DeviceInfo::configure and reads the outcome back through
 * DeviceInfo::facts. Both are static, so the facts are state shared between tests, and the two
 * DeviceInfo tests end by configuring an empty profile. The last test covers the integer helpers
 * on their own: adding, clamping and fitting at the edges of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/IntRange.h"
#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"
#include "engine/platform/DeviceInfo.h"

using namespace engine;

// A device profile number outside its field's range is refused, never
// converted (a float-to-int conversion out of range is undefined).
TEST(DeviceInfo, ProfileNumbersOutOfRangeAreRefused) {
    DeviceInfo::configure(nlohmann::json{{"systemMemoryMB", 3072}, {"batteryLevel", 0.5}});
    EXPECT_EQ(DeviceInfo::facts().systemMemoryMB, 3072);
    // 1e39 and 1e300 are past both int and float. -3e9 is below INT_MIN but a finite float, and
    // the quoted word is the wrong type altogether.
    for (const char* bad : {"1e39", "1e300", "-3e9", "\"many\""}) {
        SCOPED_TRACE(bad);
        // The profile is built as text so that the same bad token lands in an int field and a
        // float field at once.
        DeviceInfo::configure(nlohmann::json::parse(std::string(R"({"systemMemoryMB": 3072, "graphicsMemoryMB": )") + bad +
                                                    R"(, "batteryLevel": )" + bad + "}"));
        EXPECT_EQ(DeviceInfo::facts().systemMemoryMB, 3072);  // the good value still lands
        // INT_MIN is what x86 gives for a float-to-int conversion that does not fit, so seeing it
        // would mean the number was converted.
        EXPECT_NE(DeviceInfo::facts().graphicsMemoryMB, INT_MIN);
        EXPECT_TRUE(std::isfinite(DeviceInfo::facts().batteryLevel));
    }
    DeviceInfo::configure({});
}

// A profile's members land; each bad one is logged naming where and which
// field, and the machine's value stays.
TEST(DeviceInfo, ProfileMembersGoThroughTheRecordCodec) {
    DeviceInfo::configure(nullptr);
    // Snapshot of the machine's own values, taken before a profile is applied; the bad cases below
    // are compared with it.
    const auto machine = RecordCodec::write(DeviceInfo::facts());
    DeviceInfo::configure(nlohmann::json{{"platform", "Android"}, {"systemMemoryMB", 1536}, {"batteryLevel", 0.8}});
    EXPECT_EQ(DeviceInfo::facts().platform, "Android");
    EXPECT_EQ(DeviceInfo::facts().systemMemoryMB, 1536);
    EXPECT_FLOAT_EQ(DeviceInfo::facts().batteryLevel, 0.8f);
    EXPECT_EQ(DeviceInfo::facts().deviceModel, machine["deviceModel"]);

    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"systemMemoryMB": 3072.5})", "systemMemoryMB: expected an integer, got 3072.5"},
        {R"({"systemMemoryMB": -1})", "systemMemoryMB: -1 is out of range: expected 0..1.07374e+09 MB"},
        {R"({"graphicsMemoryMB": 99999999999})", "graphicsMemoryMB: 99999999999 does not fit a integer"},
        {R"({"batteryLevel": 1.5})", "batteryLevel: 1.5 is out of range: expected -1..1"},
        {R"({"platform": 3})", "platform: expected a string, got 3"},
        {R"({"deviceModle": "Pixel"})",
         "unknown entry \"deviceModle\" (expected operatingSystem, deviceModel, systemMemoryMB, graphicsMemoryMB, "
         "batteryLevel, productName, version, platform)"},
        {R"([1])", "expected an object for DeviceFacts, got array"},
    };
    std::vector<std::string> errors;
    Log::onMessage().add(&errors, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Error) errors.push_back(m);
    });
    for (auto& c : cases) {
        errors.clear();
        DeviceInfo::configure(nlohmann::json::parse(c.json), "settings \"device\"");
        // Fatal on a wrong count, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(std::string("settings \"device\": ") + c.error + "; kept its value"), std::string::npos)
            << errors[0];
        // Comparing the whole record also shows that nothing from the Android profile above is
        // left over.
        EXPECT_EQ(RecordCodec::write(DeviceInfo::facts()), machine) << c.json;
    }
    // The listener holds a reference to the local vector, so it has to go before the vector does.
    Log::onMessage().removeAll(&errors);
    DeviceInfo::configure({});
}

TEST(IntRange, ConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(SaturatingAdd(41, 1), 42);
    EXPECT_EQ(ClampToInt(1e39), INT_MAX);
    EXPECT_EQ(ClampToInt(-1e39), INT_MIN);
    EXPECT_EQ(ClampToInt(std::nan("")), 0);
    EXPECT_EQ(ClampToInt(-3.7), -3);
    // The fraction is cut off before the range counts: 2147483647.9 becomes INT_MAX and fits,
    // while 2147483648.0 is one too many.
    EXPECT_TRUE(FitsInt(2147483647.9));
    EXPECT_FALSE(FitsInt(2147483648.0));
    EXPECT_FALSE(FitsInt(INFINITY));
}
