// Texts on coloured pills stay readable: each weapon card's ad counter
// ("0/2") against its badge, by the contrast ratio of their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Prelude.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

class MenuLegibility : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    // Relative luminance of an sRGB colour, and the ratio of two (1 to 21).
    static float luminance(const Color& c) {
        auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    }
    static float contrast(const Color& a, const Color& b) {
        float la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    }
};

TEST_F(MenuLegibility, WeaponCardCountersReadOnTheirBadges) {
    SceneObject* menu = engine->LoadTemplate("WeaponsMenu");
    ASSERT_NE(menu, nullptr);
    int counters = 0;
    for (Text* t : menu->GetComponentsInChildren<Text>(true)) {
        if (t->gameObject().name() != "Count") continue;
        Transform* badge = t->transform().parent();
        ASSERT_NE(badge, nullptr);
        auto* pill = badge->gameObject().GetComponent<Image>();
        ASSERT_NE(pill, nullptr) << t->gameObject().path();
        // 4.5 to 1: the usual floor for text of this size.
        EXPECT_GE(contrast(t->color, pill->color), 4.5f) << t->gameObject().path();
        ++counters;
    }
    EXPECT_EQ(counters, 10) << "one counter a card";
}

}  // namespace
