// The shipped weapon templates: they load without errors, each is the kind
// it claims to be, and each one, played through the pointer, fells a real
// opponent standing in front of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/autoplay/LobAim.h"
#include "game/combat/BulletManager.h"
#include "game/unlockables/WeaponData.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

enum class Kind { Punch, LongReach, Heavy, Double, GrabThrow, GrabPull, Beam, Charged, Rapid, Darts };

struct Entry {
    const char* name;
    Kind kind;
};
// Catalogue order, as the weapon menu shows it.
const Entry kCatalogue[] = {
    {"Weapon_Punch", Kind::Punch},       {"Weapon_LongReach", Kind::LongReach}, {"Weapon_HeavyPunch", Kind::Heavy},
    {"Weapon_DoubleFist", Kind::Double}, {"Weapon_GrabThrow", Kind::GrabThrow}, {"Weapon_GrabPull", Kind::GrabPull},
    {"Weapon_Beam", Kind::Beam},         {"Weapon_ChargedShot", Kind::Charged}, {"Weapon_RapidFire", Kind::Rapid},
    {"Weapon_DartThrower", Kind::Darts},
};

class Catalogue : public CombatFixture {
protected:
    engine::EngineConfig config() override {
        auto c = CombatFixture::config();
        c.contentDir = KB_CONTENT_DIR;
        return c;
    }
    void SetUp() override {
        CombatFixture::SetUp();
        Log::onMessage().add(this, [this](const std::string& m, LogKind k) {
            if (k == LogKind::Error && m.find("needs an Animator") == std::string::npos) errors.push_back(m);
        });
    }
    void TearDown() override {
        Log::onMessage().removeAll(this);
        CombatFixture::TearDown();
    }
    SceneObject* weapon(const char* name) {
        SceneObject* t = engine->LoadTemplate(name);
        if (!t) return nullptr;
        SceneObject* w = Instantiate(*t, GameManager::weaponPosition, Quat(1, 0, 0, 0));
        // Before the arms' set-up, as the game manager's ChangePunch hands them.
        for (ArmController* a : w->GetComponentsInChildren<ArmController>(true)) {
            a->playerCamera = camObj;
            a->mousePosition = &marker->transform();
        }
        return w;
    }
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(Catalogue, EveryWeaponLoadsAsItsKind) {
    float plainReach = 0, plainForce = 0;
    for (const Entry& e : kCatalogue) {
        SCOPED_TRACE(e.name);
        SceneObject* w = weapon(e.name);
        ASSERT_TRUE(w);
        auto* data = w->GetComponent<WeaponData>();
        ASSERT_TRUE(data);
        EXPECT_FALSE(data->weaponID.empty());
        ArmController* arm = data->controller.get();
        ASSERT_TRUE(arm);
        EXPECT_FALSE(arm->onlyVisuals);
        EXPECT_TRUE(arm->crosshair);
        EXPECT_GT(w->transform().childCount(), 0);  // the first child is what opponents look at
        std::vector<ArmController*> ghosts;
        for (ArmController* a : w->GetComponentsInChildren<ArmController>(true))
            if (a->onlyVisuals) ghosts.push_back(a);
        BulletManager* gun = w->GetComponentInChildren<BulletManager>(true);
        bool grab = arm->grabAttack, pull = arm->pullTowards, beam = arm->isContinuousBeam;
        switch (e.kind) {
        case Kind::Punch:
            plainReach = arm->maxArmLength;
            plainForce = arm->punchForce * arm->forceMultiplier;
            EXPECT_TRUE(!grab && !beam && !gun && ghosts.empty());
            break;
        case Kind::LongReach: EXPECT_GT(arm->maxArmLength, 1.5f * plainReach); break;
        case Kind::Heavy: EXPECT_GT(arm->punchForce * arm->forceMultiplier, 1.5f * plainForce); break;
        case Kind::Double:
            ASSERT_EQ(ghosts.size(), 1u);
            EXPECT_EQ(ghosts[0]->orignalArm.get(), arm);
            EXPECT_FALSE(ghosts[0]->GetComponent<Collider>());  // no physical effect
            break;
        case Kind::GrabThrow: EXPECT_TRUE(grab && !pull); break;
        case Kind::GrabPull: EXPECT_TRUE(grab && pull); break;
        case Kind::Beam: EXPECT_TRUE(beam && arm->beamAudioSource); break;
        case Kind::Charged:
            ASSERT_TRUE(gun);
            EXPECT_FALSE(gun->rapidFire);
            EXPECT_EQ(gun->armController.get(), arm);
            break;
        case Kind::Rapid:
            ASSERT_TRUE(gun);
            EXPECT_TRUE(gun->rapidFire);
            break;
        case Kind::Darts:
            ASSERT_TRUE(gun);
            EXPECT_TRUE(!gun->rapidFire && gun->autoStart && gun->fixSize && gun->useGravity);
            break;
        }
        // The guns kick back as they fire: their own recoil animator.
        bool isGun = e.kind == Kind::Charged || e.kind == Kind::Rapid || e.kind == Kind::Darts;
        EXPECT_EQ(bool(arm->weaponAnimator), isGun);
        if (isGun && arm->weaponAnimator) {
            EXPECT_EQ(&arm->weaponAnimator->gameObject(), w);
        }
        if (e.kind != Kind::Double) {
            EXPECT_TRUE(ghosts.empty());
        }
        if (!isGun) {
            EXPECT_FALSE(gun);
        }
        EXPECT_TRUE(arm->shootSound);
        Destroy(w);
        frames(1);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Catalogue, EveryWeaponSoundAndTheEatPropLoad) {
    namespace fs = std::filesystem;
    int n = 0;
    for (auto& f : fs::directory_iterator(fs::path(KB_CONTENT_DIR) / "sounds" / "weapons")) {
        std::string err;
        auto clip = Assets::load<AudioClip>("weapons/" + f.path().stem().string(), &err);
        EXPECT_TRUE(clip) << f.path() << ": " << err;
        if (clip) {
            EXPECT_GT(clip->length(), 0.02f) << f.path();
        }
        ++n;
    }
    EXPECT_GE(n, 9);
    EXPECT_TRUE(engine->LoadTemplate("Prop_EatMouth"));
    EXPECT_TRUE(engine->LoadTemplate("Bullet_Charged"));
    EXPECT_TRUE(engine->LoadTemplate("Bullet_Pellet"));
    EXPECT_TRUE(engine->LoadTemplate("Bullet_Dart"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A shot kicks the gun's body back along its barrel and returns it.
TEST_F(Catalogue, AGunRecoilsAsItFires) {
    SceneObject* w = weapon("Weapon_ChargedShot");
    ASSERT_TRUE(w);
    Transform* body = w->transform().Find("Body");
    ASSERT_NE(body, nullptr);
    frames(5);
    press();
    frames(20);
    release();
    float least = 0;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        least = std::min(least, body->localPosition().z);
    }
    EXPECT_LT(least, -0.08f) << "the body kicked back";
    seconds(0.5);
    EXPECT_NEAR(body->localPosition().z, 0, 1e-3) << "and came to rest again";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The dart thrower as shipped: a dart waits in the tube before any aiming,
// keeps its size, flies a falling arc aimed above the chest, and ends stuck
// in the opponent it felled; the next dart is back in the tube.
TEST_F(Catalogue, TheDartThrowerLobsADartThatSticksInTheOpponent) {
    SceneObject* ot = engine->LoadTemplate("Opponent");
    ASSERT_TRUE(ot);
    auto* o = Instantiate(*ot, Vec3(0, 0, -2), Quat(1, 0, 0, 0), &level->transform())->GetComponent<OpponentScript>();
    SceneObject* w = weapon("Weapon_DartThrower");
    ASSERT_TRUE(w && o);
    gm->lookTarget = w->transform().GetChild(0);
    auto* gun = w->GetComponentInChildren<BulletManager>();
    ASSERT_TRUE(gun);
    const Vec3 size = gun->bulletTemplate.get()->transform().localScale();
    frames(30);
    Ref<SceneObject> dart = gun->currentBullet;
    ASSERT_TRUE(dart) << "a dart waits in the tube before aiming";
    EXPECT_TRUE(dart->transform().IsChildOf(&gun->transform()));

    ArmController* arm = w->GetComponent<WeaponData>()->controller.get();
    Vec3 chest = o->bodyCentre();
    LobAim::Shot shot = LobAim::Plan(*arm, *gun, chest, false);
    Vec2 p;
    ASSERT_TRUE(LobAim::ScreenPoint(*arm, *cam, shot, chest, p));
    EXPECT_GT(p.y, cam->WorldToScreenPoint(chest).y + 20) << "the aim leads the drop";
    press(p.x, p.y);
    frames(30);
    EXPECT_EQ(gun->currentBullet.get(), dart.get()) << "no second dart while aiming";
    EXPECT_EQ(dart->transform().localScale(), size) << "aiming does not grow it";
    release(p.x, p.y);
    ASSERT_GT(runUntil([&] { return !dart->transform().IsChildOf(&gun->transform()); }, 10), -1);
    auto* rb = dart->GetComponent<Rigidbody>();
    frames(2);
    Vec3 v0 = rb->velocity();
    frames(10);
    EXPECT_NEAR(rb->velocity().y - v0.y, Physics::gravity().y * 0.2f, 0.3f) << "it falls in flight";
    EXPECT_NEAR(glm::length(dart->transform().lossyScale() - size), 0, 1e-4f) << "and keeps its size";
    ASSERT_GT(runUntil([&] { return o->isDead; }, 200), -1);
    EXPECT_EQ(kills(), 1);
    // Stuck: a motionless child of the body it hit, touching nothing more.
    EXPECT_EQ(dart->GetComponentInParent<OpponentScript>(), o);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(dart->GetComponent<Collider>()->enabled());
    Transform* bone = dart->transform().parent();
    ASSERT_TRUE(bone);
    Vec3 onBone = bone->InverseTransformPoint(dart->transform().position());
    seconds(1);
    EXPECT_TRUE(dart) << "still there a second later";
    EXPECT_LT(glm::distance(bone->InverseTransformPoint(dart->transform().position()), onBone), 1e-3f)
        << "carried along as the body falls";
    // A second dart at the fallen body flies out past the one waiting in
    // the tube rather than sticking to it.
    Ref<SceneObject> next = gun->currentBullet;
    ASSERT_TRUE(next && next.get() != dart.get()) << "the next dart is in the tube";
    Vec3 fallen = o->bodyCentre();
    ASSERT_TRUE(LobAim::ScreenPoint(*arm, *cam, LobAim::Plan(*arm, *gun, fallen, false), fallen, p));
    press(p.x, p.y);
    frames(30);
    release(p.x, p.y);
    frames(60);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->transform().IsChildOf(&gun->transform())) << "it left the tube, and nothing rides on the dart there";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Played as a finger would: aim at a real opponent's chest, hold, release.
class EveryWeapon : public Catalogue, public ::testing::WithParamInterface<Entry> {};

TEST_P(EveryWeapon, FellsAStandingOpponent) {
    const Entry& e = GetParam();
    SceneObject* ot = engine->LoadTemplate("Opponent");
    ASSERT_TRUE(ot);
    SceneObject* oo = Instantiate(*ot, Vec3(0, 0, -2), Quat(1, 0, 0, 0), &level->transform());
    auto* o = oo->GetComponent<OpponentScript>();
    ASSERT_TRUE(o);
    SceneObject* w = weapon(e.name);
    ASSERT_TRUE(w);
    gm->lookTarget = w->transform().GetChild(0);
    frames(30);  // stand still

    Vec3 standing = o->bodyCentre();
    Vec3 chest = standing;
    Vec3 p = cam->WorldToScreenPoint(chest + Vec3(0, 0.2f, 0));
    if (e.kind == Kind::Darts) {  // a falling dart is aimed above the chest, as the bot does
        ArmController* arm = w->GetComponent<WeaponData>()->controller.get();
        auto* gun = w->GetComponentInChildren<BulletManager>();
        Vec2 lob;
        ASSERT_TRUE(LobAim::ScreenPoint(*arm, *cam, LobAim::Plan(*arm, *gun, chest, false), chest, lob));
        p = Vec3(lob, 0);
    }
    press(p.x, p.y);
    // Beams and guns do their work while held; the others on release.
    double hold = e.kind == Kind::Beam || e.kind == Kind::Rapid      ? 1.0
                  : e.kind == Kind::Charged || e.kind == Kind::Darts ? 0.6
                                                                     : 0.3;
    int holdFrames = int(hold / 0.02);
    for (int i = 0; i < holdFrames && !o->isDead; ++i) frames(1);
    release(p.x, p.y);
    int n = runUntil([&] { return o->isDead; }, 300);
    EXPECT_GT(n, -1) << e.name << " did not fell the opponent";
    // The blow carries the body well away from where it stood (a pull
    // first draws it toward the player) within a second and a half.
    double t0 = Time::time();
    while (Time::time() - t0 < 1.5) frames(1);
    Vec3 d = o->bodyCentre() - standing;
    EXPECT_GT(glm::length(Vec2(d.x, d.z)), 1.5f) << e.name;
    // KB_COMBAT_REPORT=1 prints the figures used to tune the weapons.
    if (getenv("KB_COMBAT_REPORT")) printf("%-20s frames to kill %3d, moved %.2f m\n", e.name, n, glm::length(Vec2(d.x, d.z)));
    EXPECT_TRUE(o->isRagdoll());
    EXPECT_EQ(kills(), 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Names each case after its weapon instead of an index. The test library accepts only letters,
// digits and underscores here and wants each name once, so a new catalogue entry must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Shipped, EveryWeapon, ::testing::ValuesIn(kCatalogue),
                         [](const ::testing::TestParamInfo<Entry>& i) { return std::string(i.param.name); });
