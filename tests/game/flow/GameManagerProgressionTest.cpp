// The level sequence and the streak that paces banners, interstitials and
// rating prompts.
#include "tests/game/flow/GameFlowFixture.h"

namespace {

// Wins, skips, restarts and previews levels through the flow fixture, then checks what each step
// leaves behind: saved numbers, streak, ad and rating requests, analytics events. The four
// RemoteEntries values, in order, switch interstitials, switch the banner, set the threshold level
// and set the first level that shows the world button; 99 keeps that button hidden throughout a
// test. The level number and the list index are separate: the number starts at 1 and keeps
// climbing, while the index starts at 0 and stays inside the list. Requests pile up in a log, so
// tests that need a fresh count clear it first.
class Progression : public GameFlowFixture {};

TEST_F(Progression, FirstLaunchShowsLevelOneWithTutorialAndFirstEntry) {
    startGame(4);
    EXPECT_EQ(gm->currentLevelNo->text, "Level: 1");
    EXPECT_TRUE(gm->tutorialObj->activeSelf());
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    EXPECT_FALSE(gm->congratulationText->activeSelf());
    EXPECT_FALSE(gm->worldBtn->activeSelf());  // world button from level 5
    EXPECT_EQ(playedIndex(), 0);
    EXPECT_EQ(GameManager::streak, 1);
    EXPECT_EQ(GameManager::instance.get(), gm);
}

TEST_F(Progression, ListEntriesInOrderThenRandomEntries) {
    const int L = 3;
    startGame(L);
    std::vector<int> played{playedIndex()};
    for (int i = 0; i < 40; ++i) {
        winLevel();
        played.push_back(playedIndex());
    }
    EXPECT_EQ(played[0], 0);
    EXPECT_EQ(played[1], 1);
    EXPECT_EQ(played[2], 2);
    // Level L+1 onwards: random entries, each within the list; with 38
    // draws over 3 entries every entry comes up.
    std::vector<int> seen(L, 0);
    // played[i] belongs to level i + 1, so index 3 is level 4, the first past the list. That
    // leaves 41 - 3 = 38 draws; if they are uniform, the chance of some entry never coming up is
    // about 3 * (2/3)^38, under one in a million.
    for (size_t i = L; i < played.size(); ++i) {
        ASSERT_GE(played[i], 0);
        ASSERT_LT(played[i], L);
        ++seen[size_t(played[i])];
    }
    for (int n : seen) EXPECT_GT(n, 0);
    // ... and drawn, not walked: the list order breaks somewhere.
    int offOrder = 0;
    // Walking the list would follow entry 2 with (2 + 1) % 3 = 0. A single departure is enough,
    // since a random draw may also land on the next entry by chance.
    for (size_t i = L; i < played.size(); ++i) offOrder += played[i] != (played[i - 1] + 1) % L;
    EXPECT_GT(offOrder, 0);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 41);
    EXPECT_EQ(gm->currentLevelNo->text, "Level: 41");
    EXPECT_FALSE(gm->tutorialObj->activeSelf());
}

TEST_F(Progression, StreakInterstitialAndAppOpenAroundTheThreshold) {
    // Threshold 3: the level that ends as number 3 (new number 4) is the
    // first past it.
    struct Row {
        int newNumber, streak, appOpen, interstitials;
    };
    // Up to the threshold the streak sits at 4, then gains one per level. The app-open flag is
    // saved as 1 once and stays, while the interstitial count grows with each level past the
    // threshold.
    const Row rows[] = {{2, 4, 0, 0}, {3, 4, 0, 0}, {4, 5, 1, 1}, {5, 6, 1, 2}, {6, 7, 1, 3}};
    startGame(10, RemoteEntries{true, true, 3, 99});
    for (const Row& r : rows) {
        winLevel();
        SCOPED_TRACE("new level number " + std::to_string(r.newNumber));
        EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), r.newNumber);
        EXPECT_EQ(GameManager::streak, r.streak);
        EXPECT_EQ(saved(SavedKeys::AppOpencheck_, 0), r.appOpen);
        EXPECT_EQ(requests("ShowAd INTERSTITIAL"), r.interstitials);
    }
}

TEST_F(Progression, NoInterstitialWhenRemoteEntryZeroIsFalse) {
    // The first entry holds back the ad alone: the app-open flag and the streak must still move as
    // they do with interstitials on.
    startGame(10, RemoteEntries{false, true, 1, 99});
    for (int i = 0; i < 4; ++i) winLevel();
    EXPECT_EQ(requests("ShowAd INTERSTITIAL"), 0);
    EXPECT_EQ(saved(SavedKeys::AppOpencheck_, 0), 1);
    EXPECT_EQ(GameManager::streak, 5);  // every new number (2..5) is past threshold 1
}

TEST_F(Progression, LevelsEventCarriesTheNewNumber) {
    startGame(5);
    winLevel();
    winLevel();
    // Two wins give exactly two events, so starting level 1 reports nothing; the second win leads
    // to level 3, hence the value "3".
    ASSERT_EQ(analytics->count("Levels"), 2);
    const auto& last = analytics->events.back();
    EXPECT_EQ(last.name, "Levels");
    ASSERT_EQ(last.params.size(), 1u);
    EXPECT_EQ(last.params[0], AnalyticsParameter("LevelStarted", "3"));
}

// The banner: once at the first start, then at each level start whose
// streak is a multiple of 10; rating prompts at streak 14, 28 and level 4.
TEST_F(Progression, BannerEveryTenthStreakAndRatingAt14_28AndLevel4) {
    startGame(5, RemoteEntries{true, true, 3, 99});
    EXPECT_EQ(requests("ShowBannerAd BANNER"), 1);  // set-up
    std::vector<int> bannerAt, rateAt;
    for (int i = 0; i < 30; ++i) {
        // Clearing before each win makes the checks below see that win's requests alone, without
        // the set-up banner or earlier rounds.
        clearRequests();
        winLevel();
        int number = saved(SavedKeys::levleNo_UI, 1);
        if (requests("ShowBannerAd BANNER")) bannerAt.push_back(GameManager::streak);
        if (requests("PromptRateMenu false")) rateAt.push_back(number);
    }
    // Past the threshold the streak is number + 1 (5 at number 4).
    EXPECT_EQ(bannerAt, (std::vector<int>{10, 20, 30}));
    // Number 4 prompts by itself, at streak 5. The others follow the streak: 13 + 1 = 14 and 27 +
    // 1 = 28.
    EXPECT_EQ(rateAt, (std::vector<int>{4, 13, 27}));
}

TEST_F(Progression, NoBannerWhenRemoteEntryOneIsFalse) {
    startGame(5, RemoteEntries{true, false, 3, 99});
    // Twelve wins reach number 13 and so streak 14, which covers both the set-up banner and the
    // one due at streak 10.
    for (int i = 0; i < 12; ++i) winLevel();
    EXPECT_EQ(requests("ShowBannerAd BANNER"), 0);
}

TEST_F(Progression, ProcessStartedPastTheThresholdCountsFromOne) {
    // The saved values must be in place before the game starts. The number resumes at 50, but the
    // streak is not resumed with it and begins at 1.
    PreferenceStore::SetInt(SavedKeys::levleNo_UI, 50);
    PreferenceStore::SetInt(SavedKeys::levelNo, 2);
    startGame(5, RemoteEntries{true, true, 3, 99});
    clearRequests();
    int firstBanner = -1, firstRate = -1;
    for (int finished = 1; finished <= 14; ++finished) {
        int beforeBanner = requests("ShowBannerAd BANNER"), beforeRate = requests("PromptRateMenu false");
        winLevel();
        if (firstBanner < 0 && requests("ShowBannerAd BANNER") > beforeBanner) firstBanner = finished;
        if (firstRate < 0 && requests("PromptRateMenu false") > beforeRate) firstRate = finished;
    }
    // Each new number is past threshold 3, so every win adds one: 1 + 9 = 10 brings the banner and
    // 1 + 13 = 14 the rating prompt.
    EXPECT_EQ(firstBanner, 9);
    EXPECT_EQ(firstRate, 13);
}

TEST_F(Progression, WorldButtonFromRemoteEntryFour) {
    startGame(5, RemoteEntries{true, true, 3, 3});
    EXPECT_FALSE(gm->worldBtn->activeSelf());
    winLevel();
    EXPECT_FALSE(gm->worldBtn->activeSelf());
    winLevel();
    EXPECT_TRUE(gm->worldBtn->activeSelf());
}

TEST_F(Progression, RewardedSkipAdvancesOneLevelAndRestartsTheStreak) {
    // With threshold 1, new numbers 2 and 3 both count, which takes the streak from 1 to 3.
    startGame(5, RemoteEntries{true, true, 1, 99});
    winLevel();
    winLevel();
    ASSERT_EQ(GameManager::streak, 3);
    clearRequests();
    gm->SkipLevelBtn();
    EXPECT_EQ(requests("ShowAd REWARDED"), 1);
    // Pressing skip only asks for the ad and parks the payout in these statics; the level advances
    // once the reward event is raised.
    EXPECT_EQ(PluginCallbackManager::reward, &PluginCallbackManager::SkipLevelReward);
    EXPECT_EQ(PluginCallbackManager::extraScripts.get(), gm);
    // The ad controller pays out later.
    make("Router")->AddComponent<PluginCallbackManager>();
    // The router component has to exist before this, as the event reaches the parked reward
    // through it.
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 4);
    EXPECT_EQ(GameManager::streak, 1);
    EXPECT_EQ(requests("ResetInterstitialTime"), 1);
    frames(1);
    EXPECT_EQ(playedIndex(), 3);  // the next level starts on the next frame
    auto names = analytics->names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "RA_SkipLevel");
    const auto& skipped = analytics->events.back();
    EXPECT_EQ(skipped.name, "Levels");
    // A skip reports a different parameter from a win: 2, one below the skipped level's number 3,
    // and not the new number 4.
    EXPECT_EQ(skipped.params, (std::vector<AnalyticsParameter>{AnalyticsParameter("Skipped", 2)}));
}

TEST_F(Progression, PreviewLevelNeitherAdvancesNorReports) {
    makeRemote({});
    makeAds();
    makeGame(3);
    // Both preview fields are set between makeGame and start, because the first level is chosen at
    // start.
    gm->_previewLevel = true;
    gm->previewLevelObj = ref(levelTemplate("Preview"));
    start();
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Preview");
    winLevel();
    winLevel();
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Preview");
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 1);
    EXPECT_EQ(saved(SavedKeys::levelNo, 0), 0);
    EXPECT_EQ(analytics->count("Levels"), 0);
}

TEST_F(Progression, RestartLevelPlaysTheSameEntryAgain) {
    startGame(4);
    winLevel();
    ASSERT_EQ(playedIndex(), 1);
    gm->RestartLevel();
    frames(1);
    EXPECT_EQ(playedIndex(), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 2);
    // A single LevelManager after the frame shows that the restart replaced the old level instead
    // of adding a second one beside it.
    EXPECT_EQ(int(FindObjectsOfType<LevelManager>().size()), 1);
}

}  // namespace
