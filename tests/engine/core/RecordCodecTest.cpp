// The record codec: one declaration gives reading, writing in declaration
// order, type and range checks and errors naming where and which field.
#include <gtest/gtest.h>

#include "engine/core/RecordCodec.h"

using namespace engine;

namespace {
enum class Tier { Low, High };
}  // namespace
KB_ENUM(Tier, {Tier::Low, "Low"}, {Tier::High, "High"});

namespace {
// Used both as a single member and as a list element, which gives errors the two path forms
// "limits.memoryMB" and "more[0].limitAds".
struct Limits {
    int memoryMB = 2048;
    bool limitAds = false;
    static void reflect(Reflector<Limits>& r) {
        // range and unit apply to the field declared just before them, so their place in the chain
        // matters. The upper bound 1 << 20 is 1048576, printed as 1.04858e+06 in the error text.
        r.field("memoryMB", &Limits::memoryMB).range(0, 1 << 20).unit("MB").field("limitAds", &Limits::limitAds);
    }
    bool operator==(const Limits&) const = default;
};
struct Rules {
    std::string zeta = "z";  // declared first, sorts last: order must come from the declaration
    float alpha = 0.5f;
    Tier tier = Tier::Low;
    Limits limits;
    std::vector<Limits> more;
    static void reflect(Reflector<Rules>& r) {
        r.field("zeta", &Rules::zeta)
            .field("alpha", &Rules::alpha)
            .range(0, 1)
            .field("tier", &Rules::tier)
            .field("limits", &Rules::limits)
            .field("more", &Rules::more);
    }
    // Compares every member, nested records and list included, so one check covers the whole
    // record.
    bool operator==(const Rules&) const = default;
};
}  // namespace

TEST(RecordCodec, WritesInDeclarationOrderAndReadsBackTheSame) {
    Rules r;
    r.zeta = "last";
    r.alpha = 0.25f;
    r.tier = Tier::High;
    r.limits = {512, true};
    r.more = {{1, false}, {2, true}};
    auto j = RecordCodec::write(r);
    // Compared as text because the order of the keys is part of what is tested.
    EXPECT_EQ(j.dump(),
              R"({"zeta":"last","alpha":0.25,"tier":"High","limits":{"memoryMB":512,"limitAds":true},)"
              R"("more":[{"memoryMB":1,"limitAds":false},{"memoryMB":2,"limitAds":true}]})");
    Rules back;
    // nlohmann::json sorts object keys by default, so the members arrive in another order than
    // they were written: reading has to go by name.
    EXPECT_TRUE(RecordCodec::read(back, nlohmann::json::parse(j.dump()), "rules.json").empty());
    EXPECT_EQ(back, r);
}

TEST(RecordCodec, BadMembersAreNamedAndKeepTheirValues) {
    // Each input holds one bad member and so yields one error. memoryMB is refused for three
    // reasons: -1 is below the range, 1e12 parses as a floating-point number, and 99999999999 is
    // an integer too large for int.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"alpha": 2})", "rules.json: alpha: 2 is out of range: expected 0..1"},
        {R"({"alpha": "half"})", "rules.json: alpha: expected a number, got string"},
        {R"({"limits": {"memoryMB": -1}})", "rules.json: limits.memoryMB: -1 is out of range: expected 0..1.04858e+06 MB"},
        {R"({"limits": {"memoryMB": 1e12}})", "rules.json: limits.memoryMB: expected an integer, got 1000000000000.0"},
        {R"({"limits": {"memoryMB": 99999999999}})", "rules.json: limits.memoryMB: 99999999999 does not fit a integer"},
        {R"({"more": [{"limitAds": 1}]})", "rules.json: more[0].limitAds: expected true or false, got 1"},
        {R"({"tier": 7})", "rules.json: tier: 7 is no value of this enum"},
        {R"({"limits": []})", "rules.json: limits: expected an object for Limits, got array"},
        {R"({"limits": {"memoryMb": 1}})", "rules.json: limits: unknown entry \"memoryMb\" (expected memoryMB, limitAds)"},
    };
    for (auto& c : cases) {
        Rules r;
        auto errors = RecordCodec::read(r, nlohmann::json::parse(c.json), "rules.json");
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.error) << c.json;
        // A list takes the new length; its bad element keeps its default.
        if (r.more.size() == 1) {
            EXPECT_EQ(r.more[0], Limits{}) << c.json;
        }
        // The list's new length is the one change a bad input may leave, so it is cleared before
        // the rest is compared with the defaults.
        r.more.clear();
        EXPECT_EQ(r, Rules{}) << c.json;
    }
}
