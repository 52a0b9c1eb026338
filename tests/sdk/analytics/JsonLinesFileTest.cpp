#include "sdk/analytics/JsonLinesFile.h"

#include <gtest/gtest.h>

#include "engine/platform/WallClock.h"

// A nanosecond count since the epoch runs out in 2262; times past it (a
// clock set wrong, or a long-lived device) still grow and stay positive.
TEST(JsonLinesFile, TimesPastTheYear2262StayPositiveAndGrow) {
    struct Case {
        int64_t seconds;
    };
    const Case cases[] = {{0}, {1767225600}, {9223372036}, {9223372037}, {253402300799}};  // 1970, 2026, 2262 either side, 9999
    std::string lastStamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        engine::WallClock::setForTest(c.seconds);
        EXPECT_EQ(JsonLinesFile::nowMs(), c.seconds * 1000);
        EXPECT_EQ(engine::WallClock::nowSeconds(), double(c.seconds));
        std::string stamp = engine::WallClock::stamp();
        EXPECT_TRUE(lastStamp.empty() || stamp.size() > lastStamp.size() || stamp > lastStamp) << stamp;
        lastStamp = stamp;
    }
    engine::WallClock::setForTest(std::nullopt);
    EXPECT_GT(JsonLinesFile::nowMs(), 1767225600000);
}
