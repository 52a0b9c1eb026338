// The consent scene's flow on scripted services: every path ends in the
// next scene of the build order, and the player's answer (not a blanket
// grant) reaches analytics and the mediation network.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/GoogleAppTrackingConstants.h"
#include "engine/Prelude.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/ScriptedAnalytics.h"
#include "sdk/appopen/AppOpenHost.h"
#include "sdk/appopen/ScriptedAppOpen.h"
#include "sdk/consent/ConsentFormHost.h"
#include "sdk/consent/ScriptedConsentForm.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "tests/support/EngineFixture.h"

namespace {

using Map = AnalyticsService::ConsentMap;

// Gives the same status to all four kinds. Comparing whole maps means that a kind left out, or one
// too many, fails a test as surely as a wrong status.
Map all(ConsentStatus s) {
    return {{ConsentType::AdUserData, s}, {ConsentType::AnalyticsStorage, s}, {ConsentType::AdPersonalization, s}, {ConsentType::AdStorage, s}};
}

// The members are public because the failure cases reach them through a GoogleAppTrackingTest
// reference, which code inside a derived test class could not do with protected ones.
class GoogleAppTrackingTest : public testing_support::EngineFixture {
public:
    // The content is written here, so it is on disk before an engine is built from this config.
    // Each stream is a temporary that closes at the end of its statement, which leaves the files
    // complete for the engine to read.
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "build.json") << R"({"scenes": ["Consent", "Plugin"]})";
        std::ofstream(dir.path / "scenes" / "Plugin.json") << R"({"name": "Plugin", "objects": [{"name": "Stub"}]})";
        writeConsentScene(offerForm);
        engine::EngineConfig c;
        c.contentDir = dir.str();
        c.settings["appopen"] = {{"testDeviceIds", {"6A1393F6E067AA36F0B935CEC4A67A74"}}};
        return c;
    }
    void writeConsentScene(bool offer) {
        std::ofstream(dir.path / "scenes" / "Consent.json")
            << R"({"name": "Consent", "objects": [{"name": "AppTracking", "components": [{"type": "GoogleAppTracking", "shouldShowAppTracking": )"
            << (offer ? "true" : "false") << "}]}]}";
    }
    // The scripts are installed before launch loads the scene, so the flow's very first call
    // already lands on them.
    void SetUp() override {
        EngineFixture::SetUp();
        net = &engine->service<AppOpenHost>().install<ScriptedAppOpen>();
        form = &engine->service<ConsentFormHost>().install<ScriptedConsentForm>();
        analytics = &engine->service<AnalyticsHost>().installAnalytics<ScriptedAnalytics>();
        mediation = &engine->service<MediationHost>().install<ScriptedMediation>();
        Log::onMessage().add(this, [this](const std::string& m, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    // Loads the consent scene and answers the app-open network's start.
    void launch(bool initialised = true) {
        ASSERT_TRUE(engine->LoadSceneNow("Consent"));
        frames(1);
        ASSERT_TRUE(net->has("initialize"));
        net->finishInit(initialised ? std::optional<AppOpenInitStatus>(AppOpenInitStatus{{{"Sandbox", "Ready"}}}) : std::nullopt);
    }
    // Takes the flow to the open form. Every answer is what triggers the next request, update,
    // then loadForm, then show, so each request is checked before it is answered.
    void toTheForm() {
        launch();
        ASSERT_TRUE(form->has("update"));
        form->finishUpdate();
        ASSERT_TRUE(form->has("loadForm"));
        form->finishLoad(true);
        ASSERT_TRUE(form->has("show"));
    }
    // Not a pure query: it plays one frame first, because the scene change takes effect in the
    // frame loop and not inside the callback that asks for it.
    bool switched() {
        frames(1);
        return engine->activeScene().name() == "Plugin";
    }
    // The two settings run opposite ways: consent false goes out as setConsent false together with
    // do_not_sell=true. The search covers all calls recorded so far, so calls of an earlier launch
    // must be cleared first.
    bool told(bool consent) const {
        return mediation->has(std::string("setConsent ") + (consent ? "true" : "false")) &&
               mediation->has(std::string("setMetaData do_not_sell=") + (consent ? "false" : "true"));
    }

    testing_support::TempDir dir;
    bool offerForm = true;  // the scene's shouldShowAppTracking
    ScriptedAppOpen* net = nullptr;
    ScriptedConsentForm* form = nullptr;
    ScriptedAnalytics* analytics = nullptr;
    ScriptedMediation* mediation = nullptr;
    std::vector<std::string> errors;
};

TEST_F(GoogleAppTrackingTest, AConsentingAnswerIsRecordedGrantedAndPassedOn) {
    toTheForm();
    EXPECT_EQ(net->testDeviceIds, (std::vector<std::string>{"SIMULATOR", "6A1393F6E067AA36F0B935CEC4A67A74"}));
    // The consent service gets the same device list as the ad network, with the SIMULATOR entry
    // ahead of the configured id.
    EXPECT_EQ(form->lastParams->consentDebugSettings.testDeviceHashedIds, net->testDeviceIds);
    EXPECT_FALSE(switched()) << "the form is on screen";
    form->dismiss(std::nullopt, ConsentChoice::all(true));
    EXPECT_TRUE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
    ASSERT_EQ(analytics->consents.size(), 1u);
    EXPECT_EQ(analytics->consents[0], all(ConsentStatus::Granted));
    EXPECT_TRUE(told(true));
    EXPECT_TRUE(switched());
}

TEST_F(GoogleAppTrackingTest, ADecliningAnswerIsDeniedAtAnalyticsAndTheNetworkNowAndAtTheNextLaunch) {
    toTheForm();
    form->dismiss(std::nullopt, ConsentChoice::all(false));
    ASSERT_EQ(analytics->consents.size(), 1u);
    EXPECT_EQ(analytics->consents[0], all(ConsentStatus::Denied));
    EXPECT_TRUE(told(false));
    // Checked as well as told(false), since a grant sent before or after the denial would
    // otherwise go unnoticed.
    EXPECT_FALSE(told(true));
    EXPECT_TRUE(GoogleAppTrackingConstants::hasShownGpAppTrackiing()) << "the form was completed";
    EXPECT_TRUE(switched());

    // The next launch: the record skips the form, the kept answer still goes out.
    mediation->calls.clear();
    form->calls.clear();
    net->calls.clear();
    // The engine is kept, so the stored record and answer are still there. The call lists were
    // emptied above, so what told finds now comes from this launch; the analytics consents were
    // not, so a size of 1 means nothing was added.
    launch();
    EXPECT_FALSE(form->has("update"));
    EXPECT_TRUE(told(false));
    EXPECT_EQ(analytics->consents.size(), 1u) << "the flow does not set analytics consent again";
    EXPECT_EQ(ConsentFormService::current().analyticsConsent(), all(ConsentStatus::Denied)) << "what the plug-in scene passes on";
    EXPECT_TRUE(switched());
}

// A mixed answer, to show that the kinds are not folded into one. Analytics takes a status per
// kind, while the mediation network takes a single flag, which is false here although two of the
// four kinds are granted.
TEST_F(GoogleAppTrackingTest, ChosenOptionsArePassedOnPerKind) {
    toTheForm();
    form->dismiss(std::nullopt, ConsentChoice{true, true, false, false});
    ASSERT_EQ(analytics->consents.size(), 1u);
    EXPECT_EQ(analytics->consents[0], (Map{{ConsentType::AdUserData, ConsentStatus::Granted},
                                           {ConsentType::AnalyticsStorage, ConsentStatus::Granted},
                                           {ConsentType::AdPersonalization, ConsentStatus::Denied},
                                           {ConsentType::AdStorage, ConsentStatus::Denied}}));
    EXPECT_TRUE(told(false)) << "no personalised ads";
}

TEST_F(GoogleAppTrackingTest, WhereConsentIsNotRequiredEverythingStaysGranted) {
    // Set before the flow runs, because the script applies it when the update finishes. The
    // dismissal below carries no choice, so the grant comes from the status and not from an
    // answer.
    form->statusAfterUpdate = ConsentInformationStatus::NotRequired;
    toTheForm();
    form->dismiss(std::nullopt);
    ASSERT_EQ(analytics->consents.size(), 1u);
    EXPECT_EQ(analytics->consents[0], all(ConsentStatus::Granted));
    EXPECT_TRUE(told(true));
}

// Each case breaks the flow one step later than the one before: at the start, the update, the form
// load and the dismissal. All must still leave the scene, or the player would be stuck on it.
TEST_F(GoogleAppTrackingTest, EveryFailureSwitchesScenesWithoutARecordOrAGrant) {
    struct Case {
        const char* name;
        std::function<void(GoogleAppTrackingTest&)> run;
        const char* error;
    } cases[] = {
        {"no initialisation status", [](GoogleAppTrackingTest& t) { t.launch(false); }, "failed to initialize"},
        {"update error",
         [](GoogleAppTrackingTest& t) {
             t.launch();
             t.form->finishUpdate(FormError{1, "offline"});
         },
         "Failed to update consent information with error: offline"},
        {"load without a form",
         [](GoogleAppTrackingTest& t) {
             t.launch();
             t.form->finishUpdate();
             // No form and no error object, so the flow has to supply the text Unknown error
             // itself.
             t.form->finishLoad(false);
         },
         "Failed to load consent form with error: Unknown error"},
        {"dismissed with an error",
         [](GoogleAppTrackingTest& t) {
             t.toTheForm();
             // The error comes with a full grant on purpose: the error wins and the choice is
             // ignored.
             t.form->dismiss(FormError{2, "closed"}, ConsentChoice::all(true));
         },
         "Failed to show consent form with error: closed"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.run(*this);
        EXPECT_TRUE(switched());
        EXPECT_FALSE(GoogleAppTrackingConstants::hasShownGpAppTrackiing()) << "offered again at the next launch";
        EXPECT_TRUE(analytics->consents.empty());
        EXPECT_TRUE(told(false)) << "no answer: nothing is granted";
        bool seen = false;
        // The error list is not emptied between cases, so each one looks for a text that belongs
        // to it alone.
        for (auto& e : errors) seen = seen || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(seen) << c.error;
    }
}

// Either condition is enough to leave out the consent service: a stored record, or a scene that
// does not offer the form. The app-open network is started in both, as launch insists on it.
TEST_F(GoogleAppTrackingTest, ARecordOrAnUnofferedFormSkipsTheServiceEntirely) {
    GoogleAppTrackingConstants::setAppTracking(true);
    launch();
    EXPECT_TRUE(form->calls.empty());
    EXPECT_TRUE(analytics->consents.empty());
    EXPECT_TRUE(switched());

    TearDown();
    // Changed between the two calls because the scene file is written from this value when the
    // engine is set up again.
    offerForm = false;
    SetUp();
    launch();
    EXPECT_TRUE(form->calls.empty());
    EXPECT_FALSE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
    EXPECT_TRUE(switched());
}

}  // namespace
