#pragma once
// An engine for ad-layer tests: the mediation key set, the ad policy flags
// reset before and after each test.
#include "ads/AdConstants.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

class AdsFixture : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c;
        c.settings["mediation"] = {{"sdkKey", "1c0f9e3a7"}};
        return c;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        AdConstants::ResetFlags();
    }
    void TearDown() override {
        AdConstants::ResetFlags();
        EngineFixture::TearDown();
    }
};

}  // namespace testing_support
