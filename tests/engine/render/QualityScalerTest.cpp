// The quality scaler: which way it steps, in what order, and that a device
// on the edge between two levels settles instead of flickering.
#include <gtest/gtest.h>

#include "engine/render/QualityScaler.h"

using namespace engine;

namespace {
constexpr double kBudget = 1.0 / 60;

// Feeds whole windows of frames of the given length; returns level changes.
int feed(QualityScaler& s, double seconds, int windows) {
    int changes = 0;
    for (int i = 0; i < windows * QualityScaler::kWindow; ++i) changes += s.addFrame(seconds);
    return changes;
}
}  // namespace

TEST(QualityScaler, StepsDownInOrderThenBackUpWhenThereIsRoom) {
    QualityScaler s;
    ASSERT_EQ(s.current(), (QualityLevel{4, 1024, 1.f}));
    feed(s, kBudget * 1.5, 1);
    EXPECT_EQ(s.current(), (QualityLevel{0, 1024, 1.f}));  // multisampling goes first
    feed(s, kBudget * 1.5, 1);
    EXPECT_EQ(s.current(), (QualityLevel{0, 512, 1.f}));   // then the shadow map
    feed(s, kBudget * 1.5, 1);
    EXPECT_EQ(s.current().shadowMapSize, 512);
    EXPECT_LT(s.current().resolutionScale, 1.f);            // then the resolution
    feed(s, kBudget * 1.5, 50);
    EXPECT_EQ(s.level(), s.levelCount() - 1);                // and no further
    // Frames within budget but without much room hold the level.
    EXPECT_EQ(feed(s, kBudget * 0.9, 50), 0);
    // Room to spare: back up one level at a time, all the way.
    EXPECT_EQ(feed(s, kBudget * 0.5, 3), 1);
    feed(s, kBudget * 0.5, 100);
    EXPECT_EQ(s.level(), 0);
    // Stalls (a scene load) are no evidence either way.
    EXPECT_EQ(feed(s, 1.0, 10), 0);
}

TEST(QualityScaler, CeilingFromTheDeviceTier) {
    QualityScaler s;
    s.setCeiling(0);
    EXPECT_EQ(s.current(), (QualityLevel{0, 1024, 1.f}));
    for (int i = 0; i < s.levelCount(); ++i) {
        feed(s, kBudget * 1.5, 1);
        EXPECT_EQ(s.current().samples, 0);
    }
    EXPECT_EQ(QualityScaler().levelCount(), s.levelCount() + 1);  // no level twice
}

// A device where one level runs with room to spare and the one above it is
// over budget: after a few tries the scaler stays on the cheaper level.
TEST(QualityScaler, SettlesOnTheEdgeInsteadOfFlickering) {
    QualityScaler s;
    feed(s, kBudget * 1.5, 2);
    const int cheap = s.level();
    int changes = 0;
    for (int w = 0; w < 3000; ++w)
        changes += feed(s, s.level() >= cheap ? kBudget * 0.6 : kBudget * 1.2, 1);
    EXPECT_GE(s.level(), cheap - 1);
    EXPECT_LT(changes, 24);  // a try now and then, not a change every few windows
}
