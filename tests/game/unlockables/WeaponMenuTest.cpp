// The weapon menu: locks and counters from the saved keys, unlocks by
// rewarded ads counted one payout at a time, selection, closing.
#include "shell/ScreenOverlays.h"
#include "tests/game/unlockables/UnlockFixture.h"

namespace {

// Plays the weapon menu and the preview offer through a started game, and reads the outcome from
// card state, saved keys, ad requests, analytics and crash reports. A tap on a locked card within
// reach requests a rewarded ad; the count moves only when the payout event is raised, and reaching
// the price unlocks and selects the card. Counts and locks live in the preference store, so they
// outlast the menu and a restart. The game must be started before the menu is opened, and the menu
// fetched again after closing or restarting.
class WeaponMenu : public UnlockFixture {
protected:
    // Raises the reward event directly, so a test decides how many payouts follow a request and
    // when they come.
    void payout() { AdController::events(*engine).gaveRewardMethod.raise(); }
    int rewardedRequests() { return requests("ShowAd REWARDED"); }
};

TEST_F(WeaponMenu, NewInstallationOpensWithOnlyTheFirstCardUnlockedAndSelected) {
    startUnlockGame();
    WeaponSelectionMenu* m = openWeapons();
    ASSERT_TRUE(m);
    EXPECT_FALSE(gm->currentPunch) << "no weapon in play while a menu is open";
    EXPECT_FALSE(gm->mainMenu->activeSelf());
    EXPECT_FALSE(m->weapons[0]->IsLocked());
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(m->weapons[size_t(i)]->IsLocked()) << i;
    // The default of -1 tells a missing key from a stored 0: the checks for 0 below pass only if
    // the locks were really written.
    EXPECT_EQ(saved("w0", -1), 1);
    for (const char* id : {"w1", "w2", "w3", "w4"}) EXPECT_EQ(saved(id, -1), 0) << id;
    EXPECT_EQ(counter(m, 1), "0/3");
    EXPECT_EQ(counter(m, 2), "0/1");
    EXPECT_TRUE(m->weapons[1]->lockImage[0]->activeSelf());
    EXPECT_FALSE(m->weapons[0]->lockImage[0]->activeSelf());
    // Card 0 selected: frame on it, its display model shown, choice saved.
    EXPECT_EQ(m->currentSelectUI->parent(), &m->weapons[0]->transform());
    EXPECT_EQ(m->currentSelectUI->GetSiblingIndex(), 0);
    ASSERT_TRUE(m->currentSelectedWeapon);
    EXPECT_EQ(m->currentSelectedWeapon->transform().parent(), m->weaponPosition.get());
    EXPECT_EQ(saved(SavedKeys::currentWeaponIndex, -1), 0);
    // Every card shows its weapon's display model.
    for (auto& c : m->weapons) EXPECT_EQ(c->displayImage->transform().childCount(), 1);
}

TEST_F(WeaponMenu, AdsCountToThePriceAcrossARestart) {
    startUnlockGame();
    WeaponSelectionMenu* m = openWeapons();
    m->SelectWeapon(1);
    EXPECT_EQ(rewardedRequests(), 1);
    EXPECT_EQ(logged(LogKind::Info, "WatchAd"), 1);
    payout();
    EXPECT_EQ(counter(m, 1), "1/3");
    m->SelectWeapon(1);
    payout();
    EXPECT_EQ(counter(m, 1), "2/3");
    EXPECT_TRUE(m->weapons[1]->IsLocked());
    // Each payout is reported as RA_WeaponUnlock, while Weapon is reported only on the unlock
    // itself: two payouts at a price of three give 2 and 0.
    EXPECT_EQ(analytics->count("RA_WeaponUnlock"), 2);
    EXPECT_EQ(analytics->count("Weapon"), 0);

    fresh();  // the application restarts; the preference file stays
    startUnlockGame();
    m = openWeapons();
    EXPECT_EQ(counter(m, 1), "2/3");
    EXPECT_TRUE(m->weapons[1]->IsLocked());
    m->SelectWeapon(1);
    payout();
    EXPECT_FALSE(m->weapons[1]->IsLocked());
    EXPECT_EQ(counter(m, 1), "3/3");
    // The third payout takes the stored 2 to 3, the price; that same payout also saves the lock as
    // open and makes card 1 the selection.
    EXPECT_EQ(saved("w1", -1), 1);
    EXPECT_EQ(saved("watchedAd_w1", -1), 3);
    EXPECT_EQ(saved(SavedKeys::currentWeaponIndex, -1), 1);
    EXPECT_EQ(m->currentSelectUI->parent(), &m->weapons[1]->transform());
    ASSERT_EQ(analytics->count("Weapon"), 1);
    // The payout's own event comes last, after the Weapon event.
    EXPECT_EQ(analytics->events.back().name, "RA_WeaponUnlock");
    // The unlocked card stays unlocked on the next opening.
    m->CloseBtn();
    // The closed menu is gone only after a frame; the next opening must not find it.
    frames(1);
    m = openWeapons();
    EXPECT_FALSE(m->weapons[1]->IsLocked());
}

TEST_F(WeaponMenu, TwoPayoutsAfterOneRequestCountTwoAds) {
    startUnlockGame();
    WeaponSelectionMenu* m = openWeapons();
    m->SelectWeapon(1);
    payout();
    // The reward handler has to survive the first payout: with no second tap, the count still goes
    // from 0 to 1 to 2.
    payout();
    EXPECT_EQ(counter(m, 1), "2/3");
    EXPECT_EQ(rewardedRequests(), 1);
}

TEST_F(WeaponMenu, LockedCardsThatCannotBeBoughtHereChangeNothing) {
    startUnlockGame();
    PreferenceStore::SetInt("watchedAd_w2", 1);  // price reached, card still locked
    WeaponSelectionMenu* m = openWeapons();
    for (int i : {2, 3, 4}) {
        SCOPED_TRACE(i);
        m->SelectWeapon(i);
        EXPECT_EQ(rewardedRequests(), 0);
        // A refused tap must leave no reward callback behind, or a later payout could count for
        // that card.
        EXPECT_FALSE(PluginCallbackManager::reward);
        EXPECT_EQ(m->currentSelectUI->parent(), &m->weapons[0]->transform());
        EXPECT_EQ(saved(SavedKeys::currentWeaponIndex, -1), 0);
    }
}

TEST_F(WeaponMenu, DebugModeCountsOneAdAtOnceWithoutShowingAny) {
    startUnlockGame();
    gm->isDebug = true;
    WeaponSelectionMenu* m = openWeapons();
    // Card 2 costs one ad (0/1), so the single count made in debug mode is enough to unlock it.
    m->SelectWeapon(2);
    EXPECT_EQ(rewardedRequests(), 0);
    EXPECT_FALSE(m->weapons[2]->IsLocked());
    EXPECT_EQ(saved(SavedKeys::currentWeaponIndex, -1), 2);
    EXPECT_EQ(analytics->count("Weapon"), 1);
}

TEST_F(WeaponMenu, ClosingRecreatesTheSavedWeaponWhateverWasTapped) {
    startUnlockGame();
    WeaponSelectionMenu* m = openWeapons();
    m->SelectWeapon(1);  // locked: asks for an ad, selects nothing
    // Time is stopped first so that the scale of 1 checked at the end can only come from closing
    // the menu.
    Time::setTimeScale(0);
    m->CloseBtn();
    frames(1);
    EXPECT_TRUE(FindObjectsOfType<WeaponSelectionMenu>().empty());
    ASSERT_TRUE(gm->currentPunch);
    EXPECT_EQ(gm->currentPunch->GetComponent<WeaponData>()->weaponID, "w0");
    EXPECT_EQ(gm->currentPunch->transform().position(), GameManager::weaponPosition);
    EXPECT_TRUE(gm->mainMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(WeaponMenu, AFailingUnlockIsReportedAsNonFatalAndSwallowed) {
    startUnlockGame();
    WeaponSelectionMenu* m = openWeapons();
    // An index far beyond cards 0 to 4 makes the unlock fail inside the method, which must catch
    // the failure itself and name itself in the report.
    m->_weaponIndex = 42;
    m->_UnlockWeapon();
    ASSERT_EQ(crashes->nonFatals.size(), 1u);
    EXPECT_NE(crashes->nonFatals[0].find("_UnlockWeapon"), std::string::npos);
}

TEST_F(WeaponMenu, SelectweaponDrawsALockedWeaponOrMinusOne) {
    startUnlockGame();
    // With w2 the only locked weapon left, the draw has one possible result.
    for (const char* id : {"w0", "w1", "w3", "w4"}) PreferenceStore::SetInt(id, 1);
    EXPECT_EQ(gm->Selectweapon(), 2);
    PreferenceStore::SetInt("w2", 1);
    // Callers must check for -1 before using the result as an index.
    EXPECT_EQ(gm->Selectweapon(), -1);
}

TEST_F(WeaponMenu, PreviewUnlocksItsWeaponForOneAd) {
    startUnlockGame(3);
    gm->previewLevelObj = ref(levelTemplate("Preview", 1));
    // Hidden beforehand, so finding it active later proves that the offer opened it.
    gm->previewMenu->SetActive(false);
    gm->previewEveryLevels = 2;
    winLevel();  // level number 2: the preview's turn
    ASSERT_TRUE(gm->_previewLevel);
    EXPECT_TRUE(ScreenOverlays::of(*engine).has(ScreenOverlays::kWeaponOffer)) << "no interstitial opens over the offer";
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Preview");
    // The draw can differ between runs, so the checks below compare with this stored index and not
    // with a fixed weapon.
    int offered = gm->_previewIndex;
    EXPECT_GT(offered, 0) << "a locked weapon is offered";
    // The offer's menu comes one second into the level.
    seconds(1.1);
    EXPECT_TRUE(gm->previewMenu->activeSelf());
    EXPECT_FALSE(gm->mainMenu->activeSelf());
    ASSERT_TRUE(gm->currentPunch);
    EXPECT_EQ(gm->currentPunchIndex, offered);
    // Now 6.1 seconds in, past the five after which a normal level shows its skip button.
    seconds(5);
    EXPECT_FALSE(gm->skipBtn->activeSelf()) << "no skip behind the offer's panel";
    // A finished preview level does not advance progress.
    winLevel();
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 0), 2);
    EXPECT_TRUE(gm->_previewLevel);

    gm->UnlockPunchBtn();
    EXPECT_EQ(requests("ShowAd REWARDED"), 1);
    // One payout is enough here whatever the menu's price, even for w1, which costs three ads
    // there.
    AdController::events(*engine).gaveRewardMethod.raise();
    std::string id = catalogue[size_t(offered)].id;
    EXPECT_EQ(saved(id.c_str(), 0), 1);
    EXPECT_EQ(saved(SavedKeys::currentWeaponIndex, -1), offered);
    EXPECT_EQ(analytics->count("RA_PopupWeapon"), 1);
    EXPECT_FALSE(gm->_previewLevel);
    EXPECT_FALSE(ScreenOverlays::of(*engine).has(ScreenOverlays::kWeaponOffer));
    EXPECT_FALSE(gm->previewMenu->activeSelf());
    EXPECT_TRUE(gm->mainMenu->activeSelf());
    // The offer closes within the payout, but the restarted level and its weapon are checked a
    // frame later.
    frames(1);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level1");  // the level of number 2 starts again
    EXPECT_EQ(gm->currentPunch->GetComponent<WeaponData>()->weaponID, id);
}

}  // namespace
