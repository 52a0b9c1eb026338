/*
 * Follows a rating from the star dialog through the ad controller's review runner to a scripted
 * store. starsClicked sets the chosen index and enables the rate button. rateInStoreClicked closes
 * the dialog and, for index 3 or 4, also sets RATE_KEY to 0, marks IsAdWasShowing and starts the
 * review routine. That routine waits on real time, because the dialog holds the time scale at 0.
 * The store answers only when a test completes the request or the launch, so each stage can be
 * checked on its own.
 */
#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "sdk/storereview/ScriptedStoreReview.h"
#include "sdk/storereview/StoreReviewHost.h"
#include "shell/IOSRateMenuSupportManager.h"
#include "shell/InappReviewManager.h"
#include "shell/NativeAndroidRateDialogListener.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::PreferenceStore;
using testing_support::EngineFixture;

// The shipped dialog templates over the scripted store and mediation SDK,
// with an ad controller whose review runner takes the store hand-over.
class RatingPromptTest : public EngineFixture {
protected:
    engine::EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        // The base set-up builds the engine, so it comes first. The scripted SDKs go in before the
        // controller is added, so that the controller meets them and not the defaults.
        EngineFixture::SetUp();
        store = &engine->service<StoreReviewHost>().install<ScriptedStoreReview>();
        engine->service<MediationHost>().install<ScriptedMediation>();
        controller = make("Plugin")->AddComponent<AdController>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
    }
    NativeAndroidRateDialogListener* open() {
        NativeAndroidRateDialogListener* d = NativeAndroidRateDialogListener::Open();
        frames(1);  // Start
        return d;
    }
    // Wraps a star's object in the reference that starsClicked takes. at() throws for a position
    // the dialog does not have.
    engine::Ref<engine::SceneObject> star(NativeAndroidRateDialogListener* d, int i) {
        return engine::Ref<engine::SceneObject>(&d->stars.at(i)->gameObject());
    }
    // The sprite is what marks a star as lit, so its name is compared with that of the dialog's
    // active star.
    static bool lit(const NativeAndroidRateDialogListener* d, int i) {
        return d->stars.at(i)->sprite.name == d->activeStar.name;
    }
    ScriptedStoreReview* store = nullptr;
    AdController* controller = nullptr;
};

TEST_F(RatingPromptTest, TheDialogStopsTheGameAndWaitsForAStar) {
    NativeAndroidRateDialogListener* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_EQ(d->title->text, "Enjoying Knockabout");
    EXPECT_FALSE(d->rateButton->interactable);
    // The starting index is 1 although no star is lit, so the index alone does not tell whether
    // the player has chosen. The disabled rate button does.
    EXPECT_EQ(d->index, 1);
    ASSERT_EQ(d->stars.size(), 5u);
    // starsClicked takes the index from the name of the clicked object, so renaming a star in the
    // template would break the rating.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d->stars[i]->gameObject().name(), std::to_string(i)) << "stars are named by position";
}

TEST_F(RatingPromptTest, OnlyAStarPastTheThirdLeadsToTheStore) {
    const struct {
        int star;
        bool finalPanel;
        int rateKeyAfterRate;
        int storeRequests;
    } cases[] = {{0, false, 1, 0}, {2, false, 1, 0}, {3, true, 0, 1}, {4, true, 0, 1}};
    // Positions count from 0: index 2 is the third star and stops at the dialog, while index 3 is
    // the fourth and reaches the store.
    for (const auto& c : cases) {
        // All four rounds share one engine and one store, so the key, the flag and the request
        // count start fresh each time.
        PreferenceStore::SetInt("RATE_KEY", 1);
        AdConstants::of(*engine).IsAdWasShowing = false;
        store->requests = 0;
        NativeAndroidRateDialogListener* d = open();
        d->starsClicked(star(d, c.star));
        EXPECT_EQ(d->index, c.star);
        // Every star up to the chosen one is lit: index 2 lights 0, 1 and 2 and leaves 3 and 4
        // dark.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(lit(d, i), i <= c.star) << "star " << c.star << ", position " << i;
        EXPECT_TRUE(d->rateButton->interactable);
        EXPECT_EQ(d->finalPanel->activeSelf(), c.finalPanel) << c.star;

        // Copied before the click, because the dialog is destroyed by it and d must not be used
        // afterwards.
        const std::string dialog = d->gameObject().name();
        d->rateInStoreClicked();
        seconds(0.2);  // the review routine waits 0.1 s of real time before asking the store
        EXPECT_EQ(PreferenceStore::GetInt("RATE_KEY", -1), c.rateKeyAfterRate) << c.star;
        EXPECT_EQ(store->requests, c.storeRequests) << c.star;
        EXPECT_EQ(AdConstants::of(*engine).IsAdWasShowing, c.storeRequests == 1);
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_EQ(engine->FindObject(dialog), nullptr) << "the dialog closes in every case";
        // Answers whatever is still waiting, requests before launches, so that no open review flow
        // reaches into the next round.
        while (store->completeRequest()) {}
        while (store->completeLaunch()) {}
    }
}

// The dialog's events are its engine's: a rating in one game leaves another
// game's rating key and ad flags alone.
TEST_F(RatingPromptTest, ARatingReachesOnlyTheAdLayerOfItsOwnEngine) {
    engine::Engine other(testing_support::fixtureConfig());
    AdConstants& otherAds = AdConstants::of(other);
    PreferenceStore::of(other).setInt("RATE_KEY", 1);
    // Building the second engine makes it the current one. The static PreferenceStore calls act on
    // the current engine, so the fixture's has to be put back before the key is set and the dialog
    // opened.
    engine->makeCurrent();
    PreferenceStore::SetInt("RATE_KEY", 1);
    NativeAndroidRateDialogListener* d = open();
    d->starsClicked(star(d, 4));
    d->rateInStoreClicked();
    seconds(0.2);
    EXPECT_EQ(PreferenceStore::GetInt("RATE_KEY", -1), 0);
    EXPECT_TRUE(AdConstants::of(*engine).IsAdWasShowing);
    // Read through of(other), since the static calls would look at the fixture's engine.
    EXPECT_EQ(PreferenceStore::of(other).getInt("RATE_KEY", -1), 1);
    EXPECT_FALSE(otherAds.IsAdWasShowing);
    while (store->completeRequest()) {}
    while (store->completeLaunch()) {}
}

TEST_F(RatingPromptTest, RateWithoutAStarOnlyClosesAndABadStarNameChangesNothing) {
    NativeAndroidRateDialogListener* d = open();
    engine::SceneObject* bad = make("three");
    // "three" is not a number, so no index can be read from it, and the dialog has to stay as it
    // was.
    d->starsClicked(engine::Ref<engine::SceneObject>(bad));
    EXPECT_EQ(d->index, 1);
    EXPECT_FALSE(d->rateButton->interactable);
    EXPECT_FALSE(lit(d, 0));

    // Calls the handler directly, as the disabled button would not pass a click on. Index 1 is
    // below the store threshold, so the dialog only closes.
    d->rateInStoreClicked();
    seconds(0.5);
    EXPECT_EQ(store->requests, 0);
    // The key is still open, so the player can be asked again later.
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayRateMenu());
}

TEST_F(RatingPromptTest, TheReviewFlowLaunchesOnlyWhenTheStoreGrantsIt) {
    InappReviewManager* m = controller->iapInstance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(InappReviewManager::Runner(), m);
    engine->setTimeScale(0);  // the flow runs on real time, under a stopped game too

    m->showRateMenu();
    // Half of the 0.1 s wait. The next 0.1 s brings the total to 0.15 s, past it.
    seconds(0.05);
    EXPECT_EQ(store->requests, 0) << "0.1 s of real time first";
    seconds(0.1);
    EXPECT_EQ(store->requests, 1);
    store->completeRequest(ReviewErrorCode::InternalError);
    seconds(1);
    EXPECT_TRUE(store->launched.empty()) << "a refused request ends the flow";

    // A refused request does not block the manager; the same one can start a second flow.
    m->showRateMenu();
    seconds(0.2);
    store->completeRequest();
    // Gives the routine time to pick up the grant and launch the sheet.
    frames(2);
    ASSERT_EQ(store->launched.size(), 1u);
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayRateMenu()) << "the flow itself never closes the rating key";
}

TEST_F(RatingPromptTest, TheControllersRatingEntryGoesStraightToTheStoreWhileTheKeyIsOpen) {
    // No star dialog in between: the store alone decides whether a sheet shows.
    for (int round = 1; round <= 2; ++round) {
        controller->PromptRateMenu(false);
        seconds(0.2);
        EXPECT_EQ(engine::FindObjectOfType<NativeAndroidRateDialogListener>(), nullptr);
        EXPECT_EQ(store->requests, round) << "the key stays open: the store's quota limits the sheets";
        while (store->completeRequest()) {}
        while (store->completeLaunch()) {}
    }
    // Closes the rating key. The prompt after it must not reach the store, so the count stays at
    // 2.
    AdConstants::of(*engine).userHasRatedApp();
    controller->PromptRateMenu(false);
    seconds(0.2);
    EXPECT_EQ(store->requests, 2);
}

TEST_F(RatingPromptTest, TheWaitingPanelTurnsToOkAfterAboutEightTenthsOfASecondOfRealTime) {
    engine::SceneObject* tmpl = engine::Resources::Load("RateWaitPanel");
    ASSERT_NE(tmpl, nullptr);
    auto* p = engine->Instantiate(*tmpl)->GetComponent<IOSRateMenuSupportManager>();
    ASSERT_NE(p, nullptr);
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // Short of the 0.83 s turn, while the next 0.15 s brings the total to 0.9 s, past it. The
    // panel counts real time, as the time scale is 0 throughout.
    seconds(0.75);
    EXPECT_TRUE(p->txt_Loading->gameObject().activeSelf());
    EXPECT_FALSE(p->txt_Ok->gameObject().activeSelf());
    seconds(0.15);  // 1 / 1.2 = 0.83 s in all
    EXPECT_FALSE(p->txt_Loading->gameObject().activeSelf());
    EXPECT_TRUE(p->txt_Ok->gameObject().activeSelf());
    engine->setTimeScale(1);
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.f) << "held at 0 every frame";
    // Setting the scale from outside did not last, so the button is what lets the game run again.
    p->okButtonCLicked();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

}  // namespace
