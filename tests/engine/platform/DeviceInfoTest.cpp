#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"

using namespace engine;

// A device profile number outside its field's range is refused, never
// converted (a float-to-int conversion out of range is undefined).
TEST(DeviceInfo, ProfileNumbersOutOfRangeAreRefused) {
    DeviceInfo::configure(nlohmann::json{{"systemMemoryMB", 3072}, {"batteryLevel", 0.5}});
    EXPECT_EQ(DeviceInfo::facts().systemMemoryMB, 3072);
    for (const char* bad : {"1e39", "1e300", "-3e9", "\"many\""}) {
        SCOPED_TRACE(bad);
        DeviceInfo::configure(nlohmann::json::parse(std::string(R"({"systemMemoryMB": 3072, "graphicsMemoryMB": )") + bad +
                                                    R"(, "batteryLevel": )" + bad + "}"));
        EXPECT_EQ(DeviceInfo::facts().systemMemoryMB, 3072);  // the good value still lands
        EXPECT_NE(DeviceInfo::facts().graphicsMemoryMB, INT_MIN);
        EXPECT_TRUE(std::isfinite(DeviceInfo::facts().batteryLevel));
    }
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
    EXPECT_TRUE(FitsInt(2147483647.9));
    EXPECT_FALSE(FitsInt(2147483648.0));
    EXPECT_FALSE(FitsInt(INFINITY));
}
