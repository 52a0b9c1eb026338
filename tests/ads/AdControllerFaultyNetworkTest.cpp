// A thousand ad requests of the game through a misbehaving sandbox network:
// latency, load and show failures, duplicate and late reward callbacks,
// pauses with callbacks held or delivered, networks dropping mid-ad. Each
// request waits until everything it started has settled, then the ledger is
// checked: one outcome per rewarded request, a reward exactly when the
// network reported one, nothing paid twice, the game clock and sound back.
#include <cstdio>
#include <random>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "shell/RemoteSettings.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/SandboxMediation.h"
#include "tests/support/AdsFixture.h"

namespace {

using AdType = AdController::AdType;

// What one request window saw.
struct Window {
    bool rewarded = false;     // a rewarded request was made
    bool doubleTap = false;    // ... and a second one at once, which gets no ad
    bool interstitial = false; // an interstitial request was made
    int rewards = 0, cancels = 0, noAds = 0;
    int rewardCallbacks = 0;   // reward callbacks the network delivered
    int outcomes() const { return rewards + cancels + noAds - doubleTap; }
};

class AdControllerFaultyNetworkTest : public testing_support::AdsFixture {
protected:
    void TearDown() override {
        for (auto* e : {&AdController::events(*engine).gaveRewardMethod, &AdController::events(*engine).cancelRewardedAdMethod,
                        &AdController::events(*engine).noRewardedVideoMethod})
            e->removeAll(this);
        AdController::events(*engine).updateGameSoundMethod.removeAll(this);
        AdsFixture::TearDown();
    }
    // Short ads and every fault at a rate that shows it often.
    static SandboxMediation::Config faulty() {
        SandboxMediation::Config c;
        c.seed = 19;
        c.autoClose = 1;
        for (auto* f : {&c.banner, &c.interstitial, &c.rewarded}) f->loadSeconds = 0.5;
        c.interstitial.showSeconds = 2;
        c.interstitial.closeButtonSeconds = 1;
        c.rewarded.rewardSeconds = 1.5;
        c.rewarded.showSeconds = 2;
        auto& f = c.faults;
        f.enabled = true;
        f.latencySeconds = 0.15;
        f.loadFailureRate = 0.15;
        f.showFailureRate = 0.08;
        f.duplicateRewardRate = 0.15;
        f.lateRewardRate = 0.15;
        f.lateRewardSeconds = 0.3;  // with the latency, inside the controller's grace
        f.pauseRate = 0.15;
        f.pauseSeconds = 3;
        f.holdWhilePausedRate = 0.5;
        f.dropRate = 0.04;
        return c;
    }
    SandboxMediation* sandbox = nullptr;
    AdController* controller = nullptr;
    Window* window = nullptr;
    int strayOutcomes = 0;  // outcomes outside any request window
    bool soundOn = true;
};

TEST_F(AdControllerFaultyNetworkTest, AThousandRequestsThroughAFaultyNetworkKeepTheLedgerStraight) {
    sandbox = static_cast<SandboxMediation*>(
        &engine->service<MediationHost>().install(std::make_unique<SandboxMediation>(*engine, faulty())));
    RemoteSettings::of(*engine).Interstitial_Cooldown.set(0);
    auto outcome = [this](int Window::*field) {
        if (window) ++(window->*field);
        else ++strayOutcomes;
    };
    AdController::events(*engine).gaveRewardMethod.add(this, [=] { outcome(&Window::rewards); });
    AdController::events(*engine).cancelRewardedAdMethod.add(this, [=] { outcome(&Window::cancels); });
    AdController::events(*engine).noRewardedVideoMethod.add(this, [=] { outcome(&Window::noAds); });
    AdController::events(*engine).updateGameSoundMethod.add(this, [this](bool on) { soundOn = on; });
    sandbox->onRewarded.add(this, [this](const RewardPlacement&, const AdInfo&) {
        if (window) ++window->rewardCallbacks;
    });

    controller = make("AdsManager")->AddComponent<AdController>();
    controller->StartAdController();
    seconds(2);

    std::mt19937 rng(2026);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto settled = [this] {
        return !controller->rewardedDecisionPending() && !sandbox->fullScreenOpen() && !sandbox->applicationPaused() &&
               sandbox->heldCallbacks() == 0 && !AdConstants::of(*engine).resumeFromAds;
    };
    // Until the last request's ad, decision and pause are over (a lost ad
    // takes the controller's bound of two minutes).
    auto settle = [&] {
        for (double waited = 0; !settled() && waited < 600; waited += 0.1) seconds(0.1);
    };
    // The player gives up the open rewarded ad of this window, if it is still open.
    int windowId = 0;
    auto giveUpLater = [&](double after) {
        const int id = windowId;
        engine->After(after, [&, id] {
            if (id == windowId && sandbox->fullScreenOpen()) sandbox->closeFullScreen();
        });
    };

    const int kRequests = 1000;
    int requests = 0, rewardedRequests = 0, interstitialRequests = 0;
    int rewards = 0, cancels = 0, noAds = 0, progress = 0;
    int doubleOutcomes = 0, missingOutcomes = 0, paidTwice = 0, lost = 0, unearned = 0;
    int clockLeftOff = 0, soundLeftOff = 0, resumeFlagLeft = 0, wentBack = 0, unsettled = 0;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) {
        if (faults.size() < 10) faults.push_back("request " + std::to_string(requests) + ": " + what);
    };

    while (requests < kRequests) {
        seconds(uniform(0, 2));  // play between ads
        settle();                // a request comes from the foreground
        Window w;
        window = &w;
        ++windowId;
        if (chance(0.6)) {
            w.rewarded = true;
            ++requests;
            controller->ShowAd(AdType::REWARDED);
            if (requests < kRequests && controller->rewardedDecisionPending() && chance(0.05)) {
                // A second tap on the reward button while the ad is up.
                const int before = w.noAds;
                w.doubleTap = true;
                ++requests;
                ++rewardedRequests;
                controller->ShowAd(AdType::REWARDED);
                if (w.noAds != before + 1) ++doubleOutcomes, fault("the second tap did not get its no-ad at once");
            }
            if (chance(0.25)) giveUpLater(uniform(0.1, 1.4));
        } else {
            w.interstitial = true;
            ++requests;
            controller->ShowAd(AdType::INTERSTITIAL);
            // Now and then the player asks for a reward during the interstitial's lead.
            if (requests < kRequests && chance(0.1)) {
                seconds(uniform(0.1, 1.4));
                w.rewarded = true;
                ++requests;
                controller->ShowAd(AdType::REWARDED);
            }
        }
        rewardedRequests += w.rewarded;
        interstitialRequests += w.interstitial;

        settle();
        seconds(1);  // stragglers: duplicate and late callbacks still on their way
        settle();
        window = nullptr;

        if (!settled()) {
            ++unsettled;
            fault(std::string("never settled:") + (controller->rewardedDecisionPending() ? " decision pending" : "") +
                  (sandbox->fullScreenOpen() ? " ad open" : "") + (sandbox->applicationPaused() ? " paused" : "") +
                  (sandbox->heldCallbacks() ? " callbacks held" : "") + (AdConstants::of(*engine).resumeFromAds ? " resumeFromAds" : ""));
        }
        if (w.rewarded) {
            if (w.outcomes() > 1) ++doubleOutcomes, fault("more than one outcome");
            if (w.outcomes() == 0) ++missingOutcomes, fault("no outcome");
            if (w.rewards > 1) ++paidTwice, fault("paid twice");
            if (w.rewardCallbacks > 0 && w.rewards == 0) ++lost, fault("reward reported by the network, not paid");
            if (w.rewardCallbacks == 0 && w.rewards > 0) ++unearned, fault("paid without a reported reward");
        } else if (w.outcomes() > 0) {
            ++doubleOutcomes;
            fault("a rewarded outcome without a rewarded request");
        }
        rewards += w.rewards;
        cancels += w.cancels;
        noAds += w.noAds;
        const int before = progress;
        progress += w.rewards;  // one unlock step per paid reward
        if (progress < before) ++wentBack;
        if (engine->timeScale() != 1.f) {
            ++clockLeftOff;
            fault("game clock left at " + std::to_string(engine->timeScale()));
            engine->setTimeScale(1);
        }
        if (!soundOn) {
            ++soundLeftOff;
            fault("sound left off");
            soundOn = true;
        }
        if (AdConstants::of(*engine).resumeFromAds) {
            ++resumeFlagLeft;
            fault("resumeFromAds left set");
        }
    }

    const SandboxFaults::Tally& t = sandbox->faults().tally();
    std::printf("faulty network: %d requests (%d rewarded, %d interstitial): %d rewards, %d cancels, %d no-ads; "
                "%d faults injected (%s); %.0f s on the manual clock\n",
                requests, rewardedRequests, interstitialRequests, rewards, cancels, noAds, t.total(), t.describe().c_str(),
                engine->realTime());
    for (const auto& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(requests, kRequests);
    EXPECT_EQ(rewards + cancels + noAds, rewardedRequests) << "every rewarded request ends in exactly one outcome";
    EXPECT_EQ(doubleOutcomes, 0);
    EXPECT_EQ(missingOutcomes, 0);
    EXPECT_EQ(paidTwice, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unearned, 0);
    EXPECT_EQ(strayOutcomes, 0);
    EXPECT_EQ(clockLeftOff, 0);
    EXPECT_EQ(soundLeftOff, 0);
    EXPECT_EQ(resumeFlagLeft, 0);
    EXPECT_EQ(unsettled, 0);
    EXPECT_EQ(wentBack, 0);
    EXPECT_EQ(progress, rewards);
    // The run means something only when every kind of fault struck and every outcome occurred.
    EXPECT_GT(rewards, 0);
    EXPECT_GT(cancels, 0);
    EXPECT_GT(noAds, 0);
    for (int n : {t.loadFailures, t.showFailures, t.duplicateRewards, t.lateRewards, t.pauses, t.heldCallbacks, t.drops})
        EXPECT_GT(n, 0) << t.describe();
}

}  // namespace
