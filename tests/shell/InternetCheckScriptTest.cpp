/*
 * Runs the connection watchdog against a simulated network and watches three effects: whether the
 * dialog is shown, what the time scale is, and how many NoInternetConnection events the scripted
 * analytics received. The watchdog checks at start, then every 5 s of real time, and at once when
 * retry is pressed. Showing the dialog saves the time scale and stops the game; hiding it puts the
 * saved value back. Reachability is set through static Network state, which tear-down restores.
 */
#include <fstream>

#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/ScriptedAnalytics.h"
#include "shell/InternetCheckDialogue.h"
#include "shell/InternetCheckScript.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Network;
using engine::NetworkReachability;
using testing_support::EngineFixture;
using testing_support::TempDir;

class InternetCheckScriptTest : public EngineFixture {
protected:
    void SetUp() override {
        // The base comes first because it creates the engine whose analytics host is used on the
        // next line.
        EngineFixture::SetUp();
        analytics = &engine->service<AnalyticsHost>().installAnalytics<ScriptedAnalytics>();
    }
    void TearDown() override {
        Network::setOverride(-1);
        Network::setOffline(false);
        Network::setSwitchFile("");
        EngineFixture::TearDown();
    }
    void reach(NetworkReachability r) { Network::setOverride(static_cast<int>(r)); }
    // A watchdog whose dialog starts hidden, as content ships it.
    InternetCheckScript* watchdog() {
        engine::SceneObject* o = make("InternetCheck");
        // As a child of the watchdog's object, the dialog goes away together with it.
        dialog = make("NoConnectionDialog", &o->transform());
        dialog->AddComponent<InternetCheckDialogue>();
        dialog->SetActive(false);
        auto* w = o->AddComponent<InternetCheckScript>();
        // Set after the component is added but before any frame runs, so the first check already
        // has its dialog.
        w->timeoutMenu = engine::Ref<engine::SceneObject>(dialog);
        return w;
    }
    int sent(const std::string& name) const {
        int n = 0;
        for (const auto& e : analytics->events) n += e.name == name;
        return n;
    }
    ScriptedAnalytics* analytics = nullptr;
    engine::SceneObject* dialog = nullptr;
};

TEST_F(InternetCheckScriptTest, EveryKindOfReachabilityCountsAsConnected) {
    const struct {
        NetworkReachability reach;
        bool dialogShown;
    } cases[] = {
        {NetworkReachability::NotReachable, true},
        {NetworkReachability::ReachableViaCarrierDataNetwork, false},
        {NetworkReachability::ReachableViaLocalAreaNetwork, false},
    };
    for (const auto& c : cases) {
        reach(c.reach);
        InternetCheckScript* w = watchdog();
        frames(2);
        EXPECT_EQ(dialog->activeSelf(), c.dialogShown) << static_cast<int>(c.reach);
        engine->Destroy(&w->gameObject());
        frames(1);
        // The unreachable case leaves the clock stopped, and destroying the watchdog is not relied
        // on to restart it for the next case.
        engine->setTimeScale(1);
    }
}

TEST_F(InternetCheckScriptTest, AStartWithoutNetworkFreezesTheGameUntilTheNextCheckFindsIt) {
    // A scale other than 1 lets the test tell a restored value from a plain reset to 1.
    engine->setTimeScale(0.5f);  // a slow-motion moment when the network went
    reach(NetworkReachability::NotReachable);
    watchdog();
    frames(1);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    double frozenAt = engine->gameTime();
    seconds(12);
    EXPECT_DOUBLE_EQ(engine->gameTime(), frozenAt);

    reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Checks fall at about 0, 5, 10 and 15 s. The 12 s above plus 4.9 s reach 16.9 s, so the check
    // at 15 s is the one that finds the network.
    seconds(4.9);
    EXPECT_FALSE(dialog->activeSelf()) << "the check runs every 5 s of real time, clock frozen or not";
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(sent("NoInternetConnection"), 1) << "one event per start, whatever the network does";
}

TEST_F(InternetCheckScriptTest, RetryChecksAtOnceAndRestartsThePeriodWithoutDoublingTheCheck) {
    reach(NetworkReachability::NotReachable);
    InternetCheckScript* w = watchdog();
    frames(1);
    ASSERT_TRUE(dialog->activeSelf());

    reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    w->InternetCheckButton();
    EXPECT_FALSE(dialog->activeSelf()) << "retry checks at once";
    EXPECT_EQ(engine::Time::timeScale(), 1.f);

    // Pressed again and again: still one routine, so the next check comes a
    // whole period after the last press, not earlier.
    for (int i = 0; i < 5; ++i) {
        seconds(1);
        w->InternetCheckButton();
    }
    reach(NetworkReachability::NotReachable);
    // The last press restarted the 5 s period: 4.8 s is just short of it and the 0.4 s below goes
    // past it. A routine left over from the press one second earlier would have checked at about 4
    // s.
    seconds(4.8);
    EXPECT_FALSE(dialog->activeSelf()) << "an older routine checked early";
    seconds(0.4);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(sent("NoInternetConnection"), 1);
}

TEST_F(InternetCheckScriptTest, AShownDialogKeepsTheTimeScaleItFirstSaved) {
    reach(NetworkReachability::NotReachable);
    engine->setTimeScale(0.25f);
    InternetCheckScript* w = watchdog();
    frames(1);
    // The time scale is 0 by now. Saving it again would overwrite 0.25, and the game would stay
    // frozen after the network returned.
    w->InternetCheckButton();  // shown again while shown: nothing new saved
    // Long enough for two more periodic checks to find the dialog already shown.
    seconds(11);
    EXPECT_EQ(dialog->GetComponent<InternetCheckDialogue>()->orignalTime, 0.25f);
    reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    w->InternetCheckButton();
    EXPECT_EQ(engine::Time::timeScale(), 0.25f);
}

TEST_F(InternetCheckScriptTest, ASwitchFileDecidesOverTheStartFlagWhileTheGameRuns) {
    TempDir d;
    std::string file = (d.path / "network").string();
    Network::setSwitchFile(file);
    Network::setOffline(true);  // as --offline does
    // The switch file does not exist yet, so the start flag decides and the first check finds no
    // network.
    watchdog();
    frames(1);
    EXPECT_TRUE(dialog->activeSelf());

    std::ofstream(file) << "on\n";  // another shell switches it back on
    // Slightly more than one period, so that exactly one check falls after the file has changed.
    seconds(5.1);
    EXPECT_FALSE(dialog->activeSelf());

    // Written without a line end, unlike "on" above: both forms have to be understood.
    std::ofstream(file) << "off";
    seconds(5.1);
    EXPECT_TRUE(dialog->activeSelf());

    std::ofstream(file) << "sideways";  // neither word: the start flag decides
    seconds(5.1);
    EXPECT_TRUE(dialog->activeSelf());
    // With an unreadable word still in the file, changing the flag alone must now change the
    // result.
    Network::setOffline(false);
    seconds(5.1);
    EXPECT_FALSE(dialog->activeSelf());
}

}  // namespace
