#pragma once
// An engine for ad-layer tests with the mediation key set. Each test's
// engine starts with its own ad policy flags at their launch values.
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
};

}  // namespace testing_support
