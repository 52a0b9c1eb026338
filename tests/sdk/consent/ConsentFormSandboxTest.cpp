// The desktop consent form: answered in the window through its buttons, or
// by itself headless; the answer is kept for the next launch.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/ui/Button.h"
#include "sdk/consent/ConsentFormSandbox.h"
#include "sdk/consent/ConsentFormView.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::TempDir;

// One run of the program: an engine with a consent sandbox built on it. Two of these in turn over
// the same data folder act as two launches. The engine is declared first, so it is created before
// the sandbox and destroyed after it.
struct Launch {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ConsentFormSandbox> sandbox;
    Launch(const std::string& dataDir, ConsentFormSandbox::Config cfg) {
        EngineConfig c;
        c.contentDir = KB_TEST_FIXTURES;
        c.dataDir = dataDir;
        engine = std::make_unique<Engine>(c);
        sandbox = std::make_unique<ConsentFormSandbox>(*engine, cfg);
    }
    // Update, load and show; true once dismissed without an error.
    std::optional<bool> ask(std::function<void()> whileShown = {}) {
        // Keeps three outcomes apart: empty when the form was not dismissed, false when it ended
        // with an error, true otherwise. The callbacks write to this local by reference, so they
        // have to run before ask returns.
        std::optional<bool> ok;
        sandbox->update({}, [this, &ok](std::optional<FormError>) {
            sandbox->loadForm([&ok](std::shared_ptr<ConsentForm> f, std::optional<FormError>) {
                f->show([&ok](std::optional<FormError> e) { ok = !e; });
            });
        });
        // One second has to cover the update, the load and, in a headless run, the automatic
        // answer. Tests that press buttons do so after it, and two more frames let their answer
        // arrive.
        engine->RunFor(1);
        if (whileShown) {
            whileShown();
            engine->RunFrames(2);
        }
        return ok;
    }
    void press(const char* name) {
        SceneObject* o = engine->FindObject(name);
        // A failed ASSERT leaves only this function, not the test, but it keeps a missing button
        // from being dereferenced.
        ASSERT_TRUE(o) << name;
        o->GetComponent<Button>()->Press();
    }
};

// Makes a form that answers by itself. The tests that press the buttons set autoAnswer to 0
// instead.
ConsentFormSandbox::Config answering(ConsentFormSandbox::Answer a) {
    ConsentFormSandbox::Config c;
    c.headlessAnswer = a;
    c.autoAnswer = 1;
    return c;
}

TEST(ConsentFormSandbox, AHeadlessDeclineIsKeptForTheNextLaunch) {
    TempDir d;
    {
        Launch r(d.str(), answering(ConsentFormSandbox::Answer::Decline));
        EXPECT_EQ(r.sandbox->consentStatus(), ConsentInformationStatus::Unknown);
        // Before any answer, the effective consent inside a region is a refusal of everything.
        // Outside a region the same call grants everything, as a later test shows.
        EXPECT_EQ(r.sandbox->effectiveConsent(), ConsentChoice::all(false));
        EXPECT_EQ(r.ask(), true);
        EXPECT_EQ(r.sandbox->consentStatus(), ConsentInformationStatus::Obtained);
    }
    // The block above ends the first launch before this one opens the folder. This one is set to
    // consent but is not asked, so the decline it reports can only have come from the stored
    // answer.
    Launch next(d.str(), answering(ConsentFormSandbox::Answer::Consent));
    EXPECT_EQ(next.sandbox->consentStatus(), ConsentInformationStatus::Obtained);
    ASSERT_TRUE(next.sandbox->choice());
    EXPECT_EQ(*next.sandbox->choice(), ConsentChoice::all(false));
}

TEST(ConsentFormSandbox, AHeadlessErrorStoresNothing) {
    Launch r("", answering(ConsentFormSandbox::Answer::Error));
    EXPECT_EQ(r.ask(), false);
    EXPECT_FALSE(r.sandbox->choice());
}

TEST(ConsentFormSandbox, OutsideAConsentRegionNothingIsRequired) {
    ConsentFormSandbox::Config c = answering(ConsentFormSandbox::Answer::Decline);
    c.insideRegion = false;
    Launch r("", c);
    EXPECT_EQ(r.sandbox->effectiveConsent(), ConsentChoice::all(true));
    // A test run may pretend to be inside one.
    ConsentRequestParameters p;
    // The debug geography overrides insideRegion = false, and the status turns to Required once
    // the update has run.
    p.consentDebugSettings.debugGeography = DebugGeography::EEA;
    r.sandbox->update(p, [](std::optional<FormError>) {});
    r.engine->RunFor(1);
    EXPECT_EQ(r.sandbox->consentStatus(), ConsentInformationStatus::Required);
}

TEST(ConsentFormSandbox, TheDrawnFormIsAnsweredThroughItsButtons) {
    // The third case opens the options and confirms them untouched. It expects a full refusal, so
    // the switches must start off.
    struct Case {
        std::vector<const char*> presses;
        ConsentChoice expected;
    } cases[] = {
        {{ConsentFormView::kConsentButton}, ConsentChoice::all(true)},
        {{ConsentFormView::kDoNotConsentButton}, ConsentChoice::all(false)},
        {{ConsentFormView::kManageButton, ConsentFormView::kConfirmButton}, ConsentChoice::all(false)},
    };
    for (auto& c : cases) {
        ConsentFormSandbox::Config cfg;
        cfg.autoAnswer = 0;
        Launch r("", cfg);
        auto ok = r.ask([&] {
            ASSERT_TRUE(r.sandbox->view());
            for (const char* b : c.presses) r.press(b);
        });
        EXPECT_EQ(ok, true) << c.presses.front();
        ASSERT_TRUE(r.sandbox->choice());
        EXPECT_EQ(*r.sandbox->choice(), c.expected) << c.presses.front();
        r.engine->RunFrames(1);
        EXPECT_FALSE(r.engine->FindObject(ConsentFormView::kObjectName)) << "the form is gone";
    }
}

TEST(ConsentFormSandbox, ManagedOptionsKeepEachSwitch) {
    ConsentFormSandbox::Config cfg;
    cfg.autoAnswer = 0;
    Launch r("", cfg);
    auto ok = r.ask([&] {
        r.press(ConsentFormView::kManageButton);
        // The presses take effect at once: no frame runs between them inside this callback.
        ASSERT_TRUE(r.sandbox->view()->managing());
        r.press(ConsentFormView::kToggleNames[1]);
        // Switch 1 is pressed once and ends on; switch 3 is pressed twice and ends off again. The
        // stored choice is therefore false, true, false, false.
        r.press(ConsentFormView::kToggleNames[3]);
        r.press(ConsentFormView::kToggleNames[3]);
        EXPECT_TRUE(r.sandbox->view()->options().analyticsStorage);
        r.press(ConsentFormView::kConfirmButton);
    });
    EXPECT_EQ(ok, true);
    ASSERT_TRUE(r.sandbox->choice());
    EXPECT_EQ(*r.sandbox->choice(), (ConsentChoice{false, true, false, false}));
}

}  // namespace
