// One level's end, the skip button's timing, saved indices that no longer
// fit, the debug level jump and the remote entries' fallback.
#include "game/opponents/OpponentScript.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

// Drives a started game manager through its own calls on the manual clock and checks what they
// leave in the saved numbers, the log, the analytics events and the scene. Remote entries and
// saved values have to be in place before the first frame, because the manager's Start runs on it.
// A won level is followed by a wait that ends within 1.6 s, and then the next level is in play.
// Table-driven cases call fresh() for each row, so that store, log and streak do not carry over.
class Lifecycle : public GameFlowFixture {};

TEST_F(Lifecycle, TwoCausesFinishingOneLevelAdvanceOnce) {
    startGame(5);
    gm->currentLevel->ManageEnemies();  // the last enemy falls
    EXPECT_TRUE(gm->nextLevelPending());
    // The level is already pending here, so this call may only log its warning. If it were carried
    // out, the number would reach 3 and a second Levels event would be sent.
    gm->EndLevel(0, true);              // and a paid skip lands in the same wait
    EXPECT_EQ(logged(LogKind::Warning, "EndLevel ignored"), 1);
    seconds(1.6);
    // The saved number counts from 1 and the saved list index from 0, so one advance gives 2 and
    // 1.
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 2);
    EXPECT_EQ(saved(SavedKeys::levelNo, 0), 1);
    EXPECT_EQ(analytics->count("Levels"), 1);
    EXPECT_EQ(playedIndex(), 1);
    EXPECT_EQ(int(FindObjectsOfType<LevelManager>().size()), 1);
    // The new level ends normally.
    EXPECT_FALSE(gm->nextLevelPending());
    winLevel();
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 3);
}

TEST_F(Lifecycle, SkipButtonShowsFiveSecondsIntoEachLevelOnly) {
    startGame(5);
    seconds(10);
    EXPECT_FALSE(gm->skipBtn->activeSelf()) << "the tutorial level offers no skip";
    winLevel();  // ends 0.1 s into level 2
    seconds(4.8);
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(gm->skipBtn->activeSelf());

    // Level 2 ends 4 s into it: hidden through the wait and the first 5 s
    // of level 3.
    winLevel();
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(4.0);
    gm->currentLevel->ManageEnemies();
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(1.2);  // the old level's 5 s pass during the wait
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(0.5);  // level 3 in play
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(4.9);
    EXPECT_TRUE(gm->skipBtn->activeSelf());
}

TEST_F(Lifecycle, SavedListIndexPastTheListWraps) {
    struct Case {
        int saved, played;
    };
    // With 3 levels, 7 wraps to 7 - 2 * 3 = 1 and 3 wraps to 0. -1 has to become 2, which C++'s %
    // alone does not give, since -1 % 3 is -1.
    for (Case c : {Case{7, 1}, Case{-1, 2}, Case{3, 0}}) {
        fresh();
        PreferenceStore::SetInt(SavedKeys::levelNo, c.saved);
        startGame(3);
        SCOPED_TRACE("saved index " + std::to_string(c.saved));
        EXPECT_EQ(playedIndex(), c.played);
        EXPECT_EQ(logged(LogKind::Warning, "\"levelNo\" = " + std::to_string(c.saved)), 1);
        winLevel();  // the progression goes on from the wrapped index
        EXPECT_EQ(playedIndex(), (c.played + 1) % 3);
    }
}

TEST_F(Lifecycle, SetLevelParsesA16BitNumber) {
    struct Case {
        const char* text;
        int index, number;  // -1: refused
    };
    // An accepted number n selects index (n - 1) % 12, so 13 goes back to 0 and 32767 gives 6.
    // Surrounding spaces and a plus sign are accepted, while 40000 is refused because it exceeds
    // 32767, the 16-bit maximum.
    const Case cases[] = {
        {"12", 11, 12}, {"13", 0, 13}, {" +5 ", 4, 5}, {"1", 0, 1}, {"32767", 32766 % 12, 32767},
        {"0", -1, -1}, {"-3", -1, -1}, {"abc", -1, -1}, {"", -1, -1}, {"40000", -1, -1}, {"1.5", -1, -1}, {"7x", -1, -1},
    };
    for (const Case& c : cases) {
        fresh();
        startGame(12);
        // Winning once moves the saved values off their defaults of 0 and 1, so a refused text
        // that reset them would be noticed.
        winLevel();  // saved: index 1, number 2
        int streak = GameManager::streak;
        int events = analytics->count("Levels");
        gm->SetLevel(c.text);
        frames(1);
        SCOPED_TRACE(std::string("SetLevel(\"") + c.text + "\")");
        if (c.index < 0) {
            EXPECT_EQ(saved(SavedKeys::levelNo, 0), 1);
            EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 2);
            EXPECT_EQ(logged(LogKind::Warning, "SetLevel"), 1);
            EXPECT_EQ(playedIndex(), 1);
        } else {
            EXPECT_EQ(saved(SavedKeys::levelNo, 0), c.index);
            EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), c.number);
            EXPECT_EQ(playedIndex(), c.index);
            EXPECT_EQ(gm->currentLevelNo->text, "Level: " + std::to_string(c.number));
        }
        // A jump is not a finished level: it leaves the streak alone and reports no Levels event,
        // whether the text was accepted or refused.
        EXPECT_EQ(GameManager::streak, streak);
        EXPECT_EQ(analytics->count("Levels"), events);
        EXPECT_EQ(int(FindObjectsOfType<LevelManager>().size()), 1);
    }
}

TEST_F(Lifecycle, DebugModeNeedsTheExactTotalWithinThreeSeconds) {
    startGame(3);
    ASSERT_EQ(GameManager::debugUnlockTotal, 25);
    // Overshoot: 20 + 10 passes 25 without meeting it.
    gm->DebugInput(20);
    gm->DebugInput(10);
    EXPECT_FALSE(gm->isDebug);
    EXPECT_FALSE(gm->DebugMenu->activeSelf());
    seconds(3.1);
    EXPECT_EQ(gm->DebugCondition(), 0);

    // The sum returns to 0 three seconds after the first increment, even
    // when later ones came in between.
    gm->DebugInput(10);
    seconds(2.0);
    gm->DebugInput(10);
    // This is 3.1 s after the first 10 but only 1.1 s after the second. If the second had
    // restarted the window, the sum would still be 20 and the next 5 would unlock debug mode.
    seconds(1.1);
    EXPECT_EQ(gm->DebugCondition(), 0);
    gm->DebugInput(5);
    EXPECT_FALSE(gm->isDebug);
    // Lets the leftover 5 expire, so that the three inputs below start from 0 and reach 25
    // exactly.
    seconds(3.1);

    gm->DebugInput(10);
    gm->DebugInput(10);
    gm->DebugInput(5);
    EXPECT_TRUE(gm->isDebug);
    EXPECT_TRUE(gm->DebugMenu->activeSelf());
    seconds(3.1);
    EXPECT_TRUE(gm->isDebug);  // stays on until the scene reloads
}

TEST_F(Lifecycle, AutoPreviewAdvancesALevelEveryThreeSecondsUntilStopped) {
    startGame(4);
    gm->StartAutoLevelPreview();
    // The first advance comes with the call itself. The later ones follow at 3 s and 6 s, and the
    // extra 0.05 s keeps the checks off those exact moments.
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 2);
    seconds(3.05);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 3);
    seconds(3.0);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 4);
    gm->StopAutoLevelPreview();
    // Six seconds would hold two more advances if the repetition were still running.
    seconds(6.0);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 4);
    EXPECT_EQ(logged(LogKind::Warning, "EndLevel ignored"), 0);
}

TEST_F(Lifecycle, WithoutAFetchTheDeclaredRemoteDefaultsHold) {
    // No remote-configuration manager at all: the entries keep their declared defaults.
    makeAds();
    makeGame(5);
    start();
    for (int i = 0; i < 4; ++i) winLevel();
    // Banner on, interstitials past level 3.
    EXPECT_EQ(requests("ShowBannerAd BANNER"), 1);
    EXPECT_EQ(requests("ShowAd INTERSTITIAL"), 2);  // new numbers 4 and 5
    EXPECT_EQ(logged(LogKind::Error, "remote"), 0);
}

TEST_F(Lifecycle, AlertsAreUpperCasedCopiesUnderTheCanvas) {
    startGame(2);
    gm->alertMessage = ref(templ({{"name", "Alert"},
                                  {"components", {{{"type", "AlertMessage"}, {"message", "Text"}, {"icon", "Icon"}}}},
                                  {"children",
                                   {{{"name", "Text"}, {"components", {{{"type", "Text"}}}}},
                                    {{"name", "Icon"}, {"components", {{{"type", "Image"}}}}}}}}));
    GameManager::ShowAlertMessage("No Video Available");
    ASSERT_EQ(gm->canvas->childCount(), 1);
    SceneObject* alert = &gm->canvas->GetChild(0)->gameObject();
    auto* am = alert->GetComponent<AlertMessage>();
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->message->text, "NO VIDEO AVAILABLE");
    EXPECT_FALSE(alert->Find("Icon")->activeSelf());  // no icon sprite
    // The template keeps the last text.
    EXPECT_EQ(gm->alertMessage.get()->GetComponent<AlertMessage>()->messageText, "NO VIDEO AVAILABLE");
    am->DestroyMe();
    // The copy is checked for a frame after DestroyMe, when its removal from the canvas has taken
    // effect.
    frames(1);
    EXPECT_EQ(gm->canvas->childCount(), 0);
}

TEST_F(Lifecycle, WonLevelIsCelebratedUntilTheNextStarts) {
    startGame(3);
    gm->confetti = make("Confetti");
    gm->confetti->SetActive(false);
    gm->currentLevel->ManageEnemies();
    // Not as the glove lands: once the body has had time to fly.
    EXPECT_FALSE(gm->congratulationText->activeSelf());
    seconds(GameManager::kCelebrationDelay - 0.05);
    EXPECT_FALSE(gm->congratulationText->activeSelf());
    seconds(0.1);
    EXPECT_TRUE(gm->congratulationText->activeSelf());
    EXPECT_TRUE(gm->confetti->activeSelf());
    seconds(1.5);
    EXPECT_FALSE(gm->congratulationText->activeSelf());
    EXPECT_FALSE(gm->confetti->activeSelf()) << "a won level's confetti ends with it";
    // A paid skip moves on without the celebration.
    gm->confetti->SetActive(false);
    gm->EndLevel(0, true);
    EXPECT_FALSE(gm->congratulationText->activeSelf());
    EXPECT_FALSE(gm->confetti->activeSelf());
}

// The burst goes off where the last opponent went down, never under the floor.
TEST_F(Lifecycle, ConfettiBurstsAtTheLastKnockout) {
    startGame(3);
    gm->confetti = make("Confetti");
    gm->confetti->transform().setPosition(Vec3(0, 1, -6));
    gm->confetti->SetActive(false);
    struct Case {
        Vec3 body, burst;
    };
    for (Case c : {Case{Vec3(2, 3, -4), Vec3(2, 3, -4)}, Case{Vec3(-1, 0.2f, -2), Vec3(-1, 1, -2)}}) {
        SceneObject* o = make("Last");
        o->transform().SetParent(&gm->currentLevel->transform());
        o->transform().setPosition(c.body - Vec3(0, 1, 0));  // a body not yet set up centres 1 m above its feet
        auto* script = o->AddComponent<OpponentScript>();
        ASSERT_TRUE(script->MarkDead());
        seconds(0.5);
        EXPECT_TRUE(gm->confetti->activeSelf());
        Vec3 at = gm->confetti->transform().position();
        EXPECT_NEAR(glm::length(at - c.burst), 0, 0.01f) << at.x << " " << at.y << " " << at.z;
        seconds(1.2);
    }
}

TEST_F(Lifecycle, ConfettiPlaysAfterItsDelay) {
    startGame(2);
    gm->confetti = make("Confetti");
    gm->confetti->SetActive(false);
    gm->PlayConfetti(1.5f);
    seconds(1.4);
    EXPECT_FALSE(gm->confetti->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(gm->confetti->activeSelf());
}

TEST_F(Lifecycle, LaterManagerTakesTheRegistrationWithoutStartingAnotherLevel) {
    startGame(3);
    GameManager* first = gm;
    auto* second = make("GameManager2")->AddComponent<GameManager>();
    frames(1);
    EXPECT_EQ(GameManager::instance.get(), second);
    EXPECT_EQ(int(FindObjectsOfType<LevelManager>().size()), 1);
    // Only the registration moves; the first manager keeps the level it has in play.
    EXPECT_TRUE(first->currentLevel);
}

}  // namespace
