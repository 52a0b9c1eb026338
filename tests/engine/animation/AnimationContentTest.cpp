/*
 * Checks how animation clips and controllers are read from JSON and how curves are sampled,
 * without running an Animator. Small documents are built inline, parsed, and then either sampled
 * at chosen times or expected to fail with a message that points at the bad entry. Controllers
 * look up their clips by name in the shared asset cache, so a clip must be put there before a
 * controller that uses it is parsed. The last test leaves the inline documents and loads the JSON
 * files of the content folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Assets.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

class AnimationContentTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The cache is shared by the whole process, so a clip stored under a name by one test
        // would otherwise still be there for the next.
        Assets::clearCache();
    }
    // Parses a document that is expected to be valid. A failure is recorded here but null is still
    // returned, so callers assert on the result before using it.
    static std::shared_ptr<AnimationClip> clip(const json& doc, const std::string& name = "c") {
        std::string err;
        auto c = AnimationClip::parse(doc, name, err);
        EXPECT_TRUE(c) << err;
        return c;
    }
};

TEST_F(AnimationContentTest, CurvesSampleByInterpolationAtChosenTimes) {
    // One curve for each way of interpolating: the first names none and blends linearly, the
    // second holds its value until the next key, the third eases in and out.
    auto c = clip({{"curves",
                    {{{"path", "A"}, {"property", "position"}, {"keys", {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 20, 0}}}}},
                     {{"path", "A"}, {"property", "scale"}, {"interpolation", "step"}, {"keys", {{0, {1, 1, 1}}, {1, {2, 2, 2}}}}},
                     {{"path", "B"}, {"property", "LookRig.weight"}, {"interpolation", "smooth"}, {"keys", {{0, 0}, {1, 1}}}}}}});
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->length, 2.f);  // the last key
    // Times outside the keys clamp to the first or last value. Curve 0 at 1.5 is halfway from (10,
    // 0, 0) to (10, 20, 0), hence (10, 10, 0). The step curve still gives 1 at 0.99 and changes at
    // exactly 1. The smooth curve at 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625. Components
    // that a curve does not have read as 0.
    struct Case {
        int curve;
        float t;
        Vec4 want;
    } cases[] = {
        {0, 0.0f, {0, 0, 0, 0}},   {0, 0.25f, {2.5f, 0, 0, 0}}, {0, 1.5f, {10, 10, 0, 0}},
        {0, -1.f, {0, 0, 0, 0}},   {0, 9.f, {10, 20, 0, 0}},    {1, 0.99f, {1, 1, 1, 0}},
        {1, 1.0f, {2, 2, 2, 0}},   {2, 0.5f, {0.5f, 0, 0, 0}},  {2, 0.25f, {0.15625f, 0, 0, 0}},
    };
    for (auto& k : cases) {
        Vec4 v = AnimationClip::sample(c->curves[size_t(k.curve)], k.t);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], k.want[i], 1e-5) << "curve " << k.curve << " at " << k.t;
    }
}

TEST_F(AnimationContentTest, RotationKeysBlendTheShortWayAndEulerKeysSpin) {
    // Both curves are written in degrees, but "rotation" keys become quaternions on reading, while
    // "euler" keys stay plain angles and can therefore describe a full turn.
    auto c = clip({{"curves",
                    {{{"property", "rotation"}, {"keys", {{0, {0, 170, 0}}, {1, {0, -170, 0}}}}},
                     {{"property", "euler"}, {"keys", {{0, {0, 0, 0}}, {1, {0, 360, 0}}}}}}}});
    ASSERT_TRUE(c);
    // A sample holds x, y, z, w in that order, while the Quat constructor takes w first.
    auto q = [](Vec4 v) { return Quat(v.w, v.x, v.y, v.z); };
    // 170 -> 190 through 180, not back through 0.
    EXPECT_NEAR(Mathf::Angle(q(AnimationClip::sample(c->curves[0], 0.5f)), Mathf::Euler({0, 180, 0})), 0, 0.1);  // float acos near 1
    // Euler curves interpolate the angles themselves: halfway is 180 degrees round.
    EXPECT_NEAR(AnimationClip::sample(c->curves[1], 0.5f).y, 180, 1e-4);
}

// Rotation keys keep the arc between them from the read: a sample must give
// what interpolating the two keys afresh gives, to the bit (the record of a
// run hashes the poses physics follows).
TEST_F(AnimationContentTest, RotationSamplesMatchAFreshInterpolationExactly) {
    // The keys cover small and wide turns, the wrap from 170 to -170, and a pair 0.0001 degrees
    // apart, where glm's slerp switches to a plain mix to avoid dividing by a sine near zero. The
    // second curve adds easing.
    auto c = clip(
        {{"curves",
          {{{"property", "rotation"},
            {"keys", {{0, {0, 0, 0}}, {0.4, {3, -6, 12}}, {0.8, {0, 170, 0}}, {1.2, {0, -170, 0}}, {1.6, {0, -170, 0.0001}}}}},
           {{"property", "rotation"}, {"interpolation", "smooth"}, {"keys", {{0, {-5, 0, 45}}, {1, {25, 6, -45}}}}}}}});
    ASSERT_TRUE(c);
    auto q = [](Vec4 v) { return Quat(v.w, v.x, v.y, v.z); };
    for (const ClipCurve& curve : c->curves) {
        // There is one arc for each gap between neighbouring keys, so five keys give four arcs.
        ASSERT_EQ(curve.arcs.size(), curve.times.size() - 1);
        // With this step the samples fall between the keys rather than on them.
        for (float t = 0.0137f; t < curve.times.back(); t += 0.0137f) {
            // Finds the first key later than t, so hi - 1 and hi enclose it. In the first curve t
            // = 0.5 gives hi = 2, between 0.4 and 0.8, and u = 0.25.
            size_t hi = size_t(std::upper_bound(curve.times.begin(), curve.times.end(), t) - curve.times.begin());
            if (hi == 0 || hi == curve.times.size()) continue;
            float u = (t - curve.times[hi - 1]) / (curve.times[hi] - curve.times[hi - 1]);
            // The easing bends the fraction before the slerp. Applied in another order or form it
            // would miss the exact comparison below.
            if (curve.interpolation == CurveInterpolation::Smooth) u = u * u * (3 - 2 * u);
            Quat fresh = glm::slerp(q(curve.values[hi - 1]), q(curve.values[hi]), u);
            Quat got = q(AnimationClip::sample(curve, t));
            // Compared with == on purpose: a tolerance would hide the last-bit differences that
            // this test exists to catch.
            EXPECT_TRUE(got.x == fresh.x && got.y == fresh.y && got.z == fresh.z && got.w == fresh.w) << "at " << t;
        }
    }
}

TEST_F(AnimationContentTest, BadClipsNameTheOffendingEntry) {
    // The second member is a fragment the error must contain. Entries are counted from zero, so
    // two keys at time 0 are reported at the second one, keys[1]. An event at 2 is refused because
    // the clip's stated length is 1.
    struct Case {
        json doc;
        const char* where;
    } cases[] = {
        {{{"curves", {{{"property", "colour"}, {"keys", {{0, 1}}}}}}}, "curves[0].property"},
        {{{"curves", {{{"property", "position"}, {"keys", {{0, {0, 0, 0}}, {0, {1, 1, 1}}}}}}}}, "curves[0].keys[1]"},
        {{{"curves", {{{"property", "position"}, {"keys", {{0, {0, 0}}}}}}}}, "curves[0].keys[0]"},
        {{{"curves", {{{"property", "position"}}}}}, "curves[0].keys"},
        {{{"curves", json::array()}, {"length", 1}, {"events", {{{"time", 2}, {"function", "F"}}}}}, "events[0].time"},
        {{{"curve", json::array()}}, "unknown entry \"curve\""},
        {{{"curves", {{{"property", "Lookrig.weight"}, {"keys", {{0, 1}}}}}}}, "unknown component type \"Lookrig\""},
        {{{"curves", {{{"property", "LookRig.wieght"}, {"keys", {{0, 1}}}}}}}, "LookRig has no field \"wieght\""},
    };
    for (auto& k : cases) {
        std::string err;
        EXPECT_FALSE(AnimationClip::parse(k.doc, "bad", err)) << k.doc.dump();
        EXPECT_NE(err.find(k.where), std::string::npos) << err;
    }
}

TEST_F(AnimationContentTest, BadControllersNameTheOffendingEntry) {
    // States resolve their clips while the controller is parsed, so without this every case would
    // fail on the clip instead of on its transition. State B shows that a state may have no clip.
    Assets::put<AnimationClip>("Still", clip({{"curves", json::array()}}));
    json base = {{"parameters", {{{"name", "Go"}, {"type", "Trigger"}}, {{"name", "Speed"}, {"type", "Float"}}}},
                 {"states", {{{"name", "A"}, {"clip", "Still"}}, {{"name", "B"}}}}};
    // Speed is a Float, for which Equals is refused, and Greater is refused without a value to
    // compare with. A trigger condition needs neither mode nor value.
    struct Case {
        json transitions;
        const char* where;
    } cases[] = {
        {{{{"from", "A"}, {"to", "C"}, {"conditions", {{{"parameter", "Go"}}}}}}, "transitions[0].to"},
        {{{{"from", "A"}, {"to", "B"}}}, "needs conditions or an exitTime"},
        {{{{"from", "A"}, {"to", "B"}, {"conditions", {{{"parameter", "Nope"}}}}}}, "conditions[0].parameter"},
        {{{{"from", "A"}, {"to", "B"}, {"conditions", {{{"parameter", "Speed"}, {"mode", "Equals"}, {"value", 1}}}}}},
         "conditions[0].mode"},
        {{{{"from", "A"}, {"to", "B"}, {"conditions", {{{"parameter", "Speed"}, {"mode", "Greater"}}}}}},
         "conditions[0].value"},
    };
    for (auto& k : cases) {
        // Each case starts from a fresh copy of the valid base, so the transitions are the one
        // thing that can be wrong.
        json doc = base;
        doc["transitions"] = k.transitions;
        std::string err;
        EXPECT_FALSE(AnimatorController::parse(doc, "bad", err)) << k.transitions.dump();
        EXPECT_NE(err.find(k.where), std::string::npos) << err;
    }
    json missingClip = base;
    missingClip["states"][0]["clip"] = "NoSuchClip";
    std::string err;
    EXPECT_FALSE(AnimatorController::parse(missingClip, "bad", err));
    EXPECT_NE(err.find("states[0].clip"), std::string::npos) << err;
}

// Every clip and controller that ships must load.
TEST(ShippedAnimationContent, EveryClipAndControllerLoads) {
    engine::EngineConfig cfg;
    cfg.contentDir = KB_CONTENT_DIR;
    engine::Engine e(cfg);
    // Clears clips that earlier tests in the same process stored by name, such as "Still".
    Assets::clearCache();
    namespace fs = std::filesystem;
    int count = 0;
    for (const char* kind : {"clips", "animators"}) {
        fs::path dir = fs::path(KB_CONTENT_DIR) / kind;
        // A missing folder is skipped here; if both are missing, the count at the end fails the
        // test.
        if (!fs::exists(dir)) continue;
        for (auto& f : fs::directory_iterator(dir)) {
            if (f.path().extension() != ".json") continue;
            // Assets are loaded by name, which is the file name without its extension.
            std::string err, name = f.path().stem().string();
            bool ok = std::string(kind) == "clips" ? bool(AnimationClip::load(name, err))
                                                   : bool(AnimatorController::load(name, err));
            EXPECT_TRUE(ok) << err;
            ++count;
        }
    }
    // Without this, a wrong content path would pass, having loaded nothing.
    EXPECT_GT(count, 0);
}

}  // namespace
