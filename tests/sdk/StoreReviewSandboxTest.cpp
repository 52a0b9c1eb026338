/*
 * Runs the sandbox store's review flow on the test clock: a request answers after a set delay with
 * a code and an info object, and launching that info may show a sheet that ends by submitting or
 * by timing out. The tests watch the flow through a shared flag that the launch callback sets, and
 * feed settings through readConfig to choose delays, errors and bad values.
 */
#include "sdk/storereview/StoreReviewSandbox.h"
#include "sdk/storereview/StoreReviewSheet.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

class StoreReviewSandboxTest : public EngineFixture {
protected:
    engine::EngineConfig config() override { return shippedContent(); }
    // Asks for a flow and launches it; true once the store reports it done.
    std::shared_ptr<bool> review(StoreReviewSandbox& s, ReviewErrorCode* code = nullptr) {
        // Both callbacks share ownership of the flag, so it outlives this call; the sandbox is
        // captured by reference and must stay alive until the request has answered.
        auto done = std::make_shared<bool>(false);
        s.requestReviewFlow([&s, done, code](ReviewErrorCode c, ReviewInfo info) {
            if (code) *code = c;
            if (c == ReviewErrorCode::NoError) s.launchReviewFlow(info, [done] { *done = true; });
        });
        return done;
    }
};

TEST_F(StoreReviewSandboxTest, ASheetShowsOncePerRunAndClosesItselfHeadless) {
    StoreReviewSandbox s(*engine, StoreReviewSandbox::readConfig({{"requestSeconds", 0.3}, {"headlessSheetSeconds", 2}}));
    auto first = review(s);
    // The request answers at 0.3 s, so the sheet is up at 0.4 s and, lasting 2 s, is gone by 2.4
    // s.
    seconds(0.4);
    auto* sheet = engine::FindObjectOfType<StoreReviewSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(*first);
    seconds(2);
    EXPECT_TRUE(*first);
    EXPECT_EQ(engine::FindObjectOfType<StoreReviewSheet>(), nullptr);

    auto second = review(s);  // the store's quota is spent: done, nothing shown
    seconds(0.4);
    EXPECT_TRUE(*second);
    EXPECT_EQ(s.sheetsShown(), 1);
}

TEST_F(StoreReviewSandboxTest, APersonPicksStarsAndSubmits) {
    // Sixty seconds keeps the sheet from closing itself before the test submits.
    StoreReviewSandbox s(*engine, StoreReviewSandbox::readConfig({{"requestSeconds", 0}, {"headlessSheetSeconds", 60}}));
    auto done = review(s);
    frames(2);
    auto* sheet = engine::FindObjectOfType<StoreReviewSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->Submit();  // nothing picked: submit does nothing
    EXPECT_FALSE(*done);
    sheet->PickStar(4);
    EXPECT_EQ(sheet->rating(), 4);
    sheet->Submit();
    EXPECT_TRUE(*done);
}

TEST_F(StoreReviewSandboxTest, SettingsPickTheErrorAndBadValuesKeepTheDefaults) {
    ReviewErrorCode code = ReviewErrorCode::NoError;
    StoreReviewSandbox s(*engine, StoreReviewSandbox::readConfig({{"requestSeconds", 0}, {"requestError", "store_not_found"}}));
    auto done = review(s, &code);
    frames(2);
    EXPECT_EQ(code, ReviewErrorCode::PlayStoreNotFound);
    // An error code skips the launch, so the flag stays false.
    EXPECT_FALSE(*done);

    // Each value is unusable in its own way: a negative time, a fractional count, text for a
    // number and a number for text.
    auto c = StoreReviewSandbox::readConfig(
        {{"requestSeconds", -1}, {"sheetsPerRun", 2.5}, {"headlessSheetSeconds", "soon"}, {"requestError", 7}});
    StoreReviewSandbox::Config defaults;
    EXPECT_EQ(c.requestSeconds, defaults.requestSeconds);
    EXPECT_EQ(c.sheetsPerRun, defaults.sheetsPerRun);
    EXPECT_EQ(c.headlessSheetSeconds, defaults.headlessSheetSeconds);
    EXPECT_EQ(c.requestError, defaults.requestError);
}

}  // namespace
