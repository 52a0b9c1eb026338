// The weapon in play: which catalogue entry, where, in which mode.
#include "game/combat/ArmController.h"
#include "game/unlockables/WeaponData.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

// Each test builds its own game through the base fixture and then judges the weapon in play by its
// WeaponData id.
class WeaponInPlay : public GameFlowFixture {
protected:
    // The WeaponData refers to its child "Arm" by name, so a spawned copy carries an ArmController
    // whose previewMode can be read.
    SceneObject* armedWeapon(const std::string& id) {
        return templ({{"name", "Weapon_" + id},
                      {"components", {{{"type", "WeaponData"}, {"weaponID", id}, {"controller", "Arm"}}}},
                      {"children", {{{"name", "Arm"}, {"components", {{{"type", "ArmController"}}}}}}}});
    }
    // Gives an empty string both when no weapon is in play and when the weapon has no WeaponData,
    // so a comparison with an expected id fails instead of dereferencing null.
    std::string inPlayId() const {
        auto* d = gm->currentPunch ? gm->currentPunch->GetComponent<WeaponData>() : nullptr;
        return d ? d->weaponID : "";
    }
};

TEST_F(WeaponInPlay, NewInstallationPlaysEntryZeroAtItsPlace) {
    makeRemote({});
    makeAds();
    makeGame(1, 4);
    start();
    EXPECT_EQ(inPlayId(), "w0");
    EXPECT_EQ(gm->currentPunchIndex, 0);
    Vec3 p = gm->currentPunch->transform().position();
    EXPECT_FLOAT_EQ(p.x, 0.f);
    EXPECT_FLOAT_EQ(p.y, 1.21f);
    EXPECT_FLOAT_EQ(p.z, -10.f);
    // Opponents look at the weapon's first child.
    ASSERT_TRUE(gm->lookTarget);
    EXPECT_EQ(gm->lookTarget->gameObject().name(), "Fist");
    // The target must belong to the weapon in play; a "Fist" under some other object would pass
    // the name check alone.
    EXPECT_EQ(gm->lookTarget->parent(), &gm->currentPunch->transform());
}

TEST_F(WeaponInPlay, SavedChoiceIsPlayedAndReplacesThePreviousWeapon) {
    PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, 2);
    makeRemote({});
    makeAds();
    makeGame(1, 4);
    start();
    EXPECT_EQ(inPlayId(), "w2");
    PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, 1);
    // Saved index 1 and argument 3 differ on purpose: w1 in play shows that the saved value won,
    // where w3 would mean that the argument was used.
    gm->ChangePunch(false, 3);  // the index is ignored outside the preview
    frames(1);
    EXPECT_EQ(inPlayId(), "w1");
    // A single WeaponData left in the scene shows that the w2 object is gone, not merely dropped
    // from currentPunch.
    EXPECT_EQ(int(FindObjectsOfType<WeaponData>().size()), 1);
}

TEST_F(WeaponInPlay, PreviewPlaysTheGivenEntryInDemonstrationMode) {
    makeRemote({});
    makeAds();
    makeGame(1, 0);
    // makeGame got 0 weapons, so these four entries are the whole catalogue and index 3 is "a3".
    for (int i = 0; i < 4; ++i) gm->punchesVariations.push_back(ref(armedWeapon("a" + std::to_string(i))));
    start();
    // No frame may run between this call and the checks below, because they need an arm that is
    // not yet started but already has previewMode set.
    gm->ChangePunch(true, 3);
    // Set before the arm's own set-up runs.
    auto* data = gm->currentPunch->GetComponent<WeaponData>();
    ASSERT_TRUE(data->controller);
    EXPECT_FALSE(data->controller->started());
    EXPECT_TRUE(data->controller->previewMode);
    EXPECT_EQ(inPlayId(), "a3");
    EXPECT_EQ(gm->currentPunchIndex, 3);
    // Previewing must not touch the saved choice, or browsing the weapons would change the one
    // played next.
    EXPECT_FALSE(PreferenceStore::HasKey(SavedKeys::currentWeaponIndex));
    gm->ChangePunch(false, 0);
    EXPECT_FALSE(gm->currentPunch->GetComponent<WeaponData>()->controller->previewMode);
}

TEST_F(WeaponInPlay, IndexOutsideTheCatalogueFallsBackToEntryZero) {
    struct Case {
        int saved;
    };
    // With four entries the valid indices are 0 to 3, so 4 is the first one past the end, -2 lies
    // below the range and 1000 far above it.
    for (Case c : {Case{4}, Case{-2}, Case{1000}}) {
        fresh();
        PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, c.saved);
        makeRemote({});
        makeAds();
        makeGame(1, 4);
        start();
        SCOPED_TRACE("saved weapon " + std::to_string(c.saved));
        EXPECT_EQ(inPlayId(), "w0");
        // The warning carries the bad value, so each turn counts its own message.
        EXPECT_EQ(logged(LogKind::Warning, "\"currentWeaponIndex\" = " + std::to_string(c.saved)), 1);
    }
    // Still in the game of the last case: a preview index of 9 gets the same fallback as a bad
    // saved one.
    gm->ChangePunch(true, 9);
    EXPECT_EQ(inPlayId(), "w0");
}

TEST_F(WeaponInPlay, ItemIsUnlockedOnlyWhenItsKeyReadsOne) {
    makeRemote({});
    makeAds();
    makeGame(1, 1);
    start();
    EXPECT_FALSE(gm->IsItemUnlocked("never_saved"));
    PreferenceStore::SetInt("beam", 1);
    // Any value other than 1 counts as locked, so 2 must not pass as a general "non-zero" would.
    PreferenceStore::SetInt("rapid", 2);
    EXPECT_TRUE(gm->IsItemUnlocked("beam"));
    EXPECT_FALSE(gm->IsItemUnlocked("rapid"));
}

}  // namespace
