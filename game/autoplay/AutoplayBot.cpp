#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/LobAim.h"
#include "game/combat/ArmController.h"
#include "game/combat/BulletManager.h"
#include "game/combat/EatTrigger.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SavedKeys.h"
#include "game/opponents/OpponentScript.h"
#include "game/props/Bomb.h"
#include "game/props/ExplosionBlast.h"
#include "game/props/HitEvent.h"
#include "game/props/LevelProps.h"
#include "game/props/TestingRBDRAG.h"
#include "game/props/biplane.h"
#include "game/props/burn.h"
#include "game/props/gojira.h"
#include "game/unlockables/WeaponData.h"
#include "game/world/LevelManager_LvlCutscene.h"
#include "game/world/LevelManager_WorldMode.h"
#include "game/world/WorldCameraControl.h"
#include "sdk/consent/ConsentFormView.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/mediation/SandboxAdOverlay.h"
#include "sdk/mediation/SandboxMediation.h"
#include "sdk/storereview/StoreReviewSheet.h"
#include "shell/InternetCheckScript.h"
#include "shell/NativeAndroidRateDialogListener.h"

void AutoplayBot::reflect(Reflector<AutoplayBot>& r) {
    r.field("levels", &AutoplayBot::levels)
        .field("weapon", &AutoplayBot::weapon)
        .field("levelTimeLimit", &AutoplayBot::levelTimeLimit)
        .field("seed", &AutoplayBot::seed);
}

namespace {
// How long a stroke holds the pointer, by kind of weapon (game seconds).
constexpr double kPunchHold = 0.2;    // a few aim frames: the aim jumps to the hit point at once
constexpr double kChargeHold = 0.9;   // a charged shot grows 40 scale units per second
constexpr double kBeamHold = 0.9;
constexpr double kGrabWait = 0.6;     // longest wait for the grab to catch a body
constexpr double kCarry = 0.35;       // a held body is swung upward before the throw
constexpr double kRecoverLimit = 5;   // longest wait for the arm to come back to rest
// A target that took this many strokes without falling is skipped for a while.
constexpr int kStrokesPerTarget = 3;
// A prop that took this many strokes without effect is left alone for the level.
constexpr int kStrokesPerProp = 2;
// A bomb is worth a stroke when it would down at least this many standing opponents.
constexpr int kBombWorth = 2;
// Game seconds with every opponent left out of sight, or without a single
// fall, before the level is restarted (its 90 s limit runs on regardless).
constexpr double kUnseenRestart = 6;
constexpr double kNoFallRestart = 30;
}  // namespace

void AutoplayBot::Start() { rng_.seed(uint32_t(seed)); }

std::string AutoplayBot::summary() const {
    if (worldOnly) return fmt::format("buildings: {} completed, kills: {}, game seconds: {:.1f}", buildings_, kills_, gameSeconds_);
    std::string line = fmt::format("levels: {} completed, kills: {}, game seconds: {:.1f}", completed_, kills_, gameSeconds_);
    if (worldPlayed_) line += fmt::format(", buildings: {} completed", buildings_);
    line += fmt::format(", unlocked weapons: {}, themes: {}", MenuPlayer::UnlockedWeapons(), MenuPlayer::UnlockedThemes());
    return line;
}

void AutoplayBot::finish(int code, std::string why) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = code;
    failure_ = std::move(why);
    gameSeconds_ = Time::time();
    if (Input::GetMouseButton(0)) InputFeed::pointerUp(pointer_.x, pointer_.y);
    if (onFinished) onFinished(*this);
}

void AutoplayBot::Update() {
    if (finished_) return;
    gameSeconds_ = Time::time();
    if (answerConsentForm()) return;  // the consent scene's form, in a window
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->started()) {  // still in the consent or plug-in scene
        watchAd();                // an app-open ad at launch
        return;
    }

    if (!weaponChecked_) {
        weaponChecked_ = true;
        int count = int(gm->punchesVariations.size());
        if (weapon >= count) {
            finish(2, fmt::format("--weapon {}: the catalogue has {} weapons (0 to {})", weapon, count, count - 1));
            return;
        }
        if (weapon >= 0 && weapon != gm->currentPunchIndex) {
            PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, weapon);
            gm->ChangePunch(false, 0);
        }
    }
    if (watchAd()) return;  // a full-screen ad stands over every prompt
    if (answerPrompts()) return;
    trackKills();  // before the level check: the last kill of the run counts
    if (stepWorld()) return;
    trackLevel();
    if (finished_) return;
    bool holding = phase_ == Phase::Aim || phase_ == Phase::Carry;
    bool idle = phase_ == Phase::Wait && level_ && !levelDone_;
    if (menus_.Update(idle, holding, completed_, weapon < 0)) {
        levelStart_ += Time::deltaTime();  // time in the menus is not time to win the level
        if (holding) {
            InputFeed::pointerUp(pointer_.x, pointer_.y);
            phase_ = Phase::Recover;
            phaseStart_ = Time::time();
        }
        return;
    }
    if (restartWhenStuck()) return;
    play();
}

bool AutoplayBot::restartWhenStuck() {
    GameManager* gm = GameManager::instance.get();
    // The press went out last frame and the prompt check has let go of it:
    // that was the tap. Nothing else this frame, the old level is on its way out.
    if (std::exchange(restartTapping_, false)) return true;
    if (phase_ != Phase::Wait || !level_ || levelDone_ || gm->_previewLevel) return false;
    double now = Time::time();
    bool alive = false, seen = false;
    for (auto& r : opponents_) {
        OpponentScript* o = r.get();
        if (!o || o->isDead || !o->gameObject().activeInHierarchy()) continue;
        alive = true;
        Vec2 p;
        if (screenPointOf(o->bodyCentre(), p)) seen = true;
    }
    if (!alive || seen) unseenSince_ = -1;
    else if (unseenSince_ < 0) unseenSince_ = now;
    const char* why = nullptr;
    if (unseenSince_ >= 0 && now - unseenSince_ > kUnseenRestart) why = "every opponent left standing is out of sight";
    else if (alive && now - lastFall_ > kNoFallRestart) why = "nothing has fallen for 30 game seconds";
    if (!why || !tap(gm->restartBtn)) return false;
    Log::warningf("autoplay: {} restarted: {}", level_->gameObject().name(), why);
    restartTapping_ = true;
    restartLevelNo_ = gm->levelNo;
    return true;
}

bool AutoplayBot::tap(const Ref<SceneObject>& button) {
    auto* rt = button ? button->GetComponent<RectTransform>() : nullptr;
    if (!rt || !button->activeInHierarchy()) return false;
    Vec4 r = rt->screenRect();
    Vec2 p(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    if (tapDown_) {
        InputFeed::pointerUp(p.x, p.y);
        tapDown_ = false;
        return true;
    }
    if (Input::GetMouseButton(0)) InputFeed::pointerUp(pointer_.x, pointer_.y);  // a stroke cut short
    phase_ = Phase::Wait;
    InputFeed::pointerDown(p.x, p.y);
    tapDown_ = true;
    return true;
}

bool AutoplayBot::answerPrompts() {
    // The store's sheet first: it stands over the game's own dialog.
    if (auto* sheet = FindObjectOfType<StoreReviewSheet>()) {
        if (sheet->rating() == 0 && !sheet->stars.empty()) tap(Ref<SceneObject>(&sheet->stars.back()->gameObject()));
        else if (sheet->submitButton) tap(Ref<SceneObject>(&sheet->submitButton->gameObject()));
        return true;
    }
    if (auto* dialog = FindObjectOfType<NativeAndroidRateDialogListener>()) {
        // Four stars, then rate: the store flow follows.
        const size_t pick = 3;
        bool picked = dialog->rateButton && dialog->rateButton->interactable;
        if (!picked && dialog->stars.size() > pick) tap(Ref<SceneObject>(&dialog->stars[pick]->gameObject()));
        else if (dialog->rateButton) tap(Ref<SceneObject>(&dialog->rateButton->gameObject()));
        return true;
    }
    auto* watchdog = FindObjectOfType<InternetCheckScript>();
    SceneObject* offline = watchdog ? watchdog->timeoutMenu.get() : nullptr;
    if (offline && offline->activeInHierarchy()) {
        // Nothing to do but retry now and then, as a player would.
        if (Time::realtimeSinceStartup() - lastRetry_ > 3 || tapDown_) {
            if (!tapDown_) lastRetry_ = Time::realtimeSinceStartup();
            if (Transform* retry = offline->transform().Find("Panel/RetryBtn")) tap(Ref<SceneObject>(&retry->gameObject()));
        }
        return true;
    }
    if (tapDown_) {  // the prompt closed on the press: let go where we pressed
        InputFeed::pointerUp(Input::mousePosition().x, Input::mousePosition().y);
        tapDown_ = false;
    }
    return false;
}

bool AutoplayBot::answerConsentForm() {
    // Through the engine's index by type: a walk over every object by name,
    // every frame, for a form that is up once a run cost most of the run.
    if (!FindObjectOfType<ConsentFormView>()) {
        if (std::exchange(consentTapping_, false) && tapDown_) {  // the form went on the press: let go
            InputFeed::pointerUp(Input::mousePosition().x, Input::mousePosition().y);
            tapDown_ = false;
        }
        return false;
    }
    consentTapping_ = true;
    tap(Ref<SceneObject>(engine().FindObject(ConsentFormView::kConsentButton)));
    return true;
}

bool AutoplayBot::watchAd() {
    auto* overlay = FindObjectOfType<SandboxAdOverlay>();
    if (!overlay || !overlay->fullScreenShown()) return false;
    if (phase_ == Phase::Aim || phase_ == Phase::Carry) {
        InputFeed::pointerUp(pointer_.x, pointer_.y);
        phase_ = Phase::Wait;
    }
    // An ad that closes by itself (headless runs) is simply watched.
    auto* sandbox = dynamic_cast<SandboxMediation*>(&MediationSdk::current());
    if (!sandbox || sandbox->autoClosing() || !overlay->closeButtonShown()) return true;
    // A rewarded ad is watched until its countdown has run out.
    if (overlay->countdownText().rfind("Reward in", 0) == 0) return true;
    Ref<SceneObject> close(engine().FindObject(SandboxAdOverlay::kCloseButtonName));
    if (tap(close) && !tapDown_) ++adsWatched_;
    return true;
}

void AutoplayBot::trackLevel() {
    GameManager* gm = GameManager::instance.get();
    LevelManager* lvl = gm->currentLevel.get();
    if (lvl != level_.get()) {
        trackKills();  // falls seen in the old level's last frame
        // A new level is in play: forget the old one's opponents and stroke.
        level_ = lvl;
        levelDone_ = false;
        // A restart is the same level played again: its time limit runs on.
        if (restartLevelNo_ != gm->levelNo) levelStart_ = Time::time();
        restartLevelNo_ = -1;
        lastFall_ = Time::time();
        unseenSince_ = -1;
        counted_.clear();
        opponents_.clear();
        if (lvl)
            for (OpponentScript* o : lvl->GetComponentsInChildren<OpponentScript>(true)) opponents_.emplace_back(o);
        if (phase_ == Phase::Aim || phase_ == Phase::Carry) InputFeed::pointerUp(pointer_.x, pointer_.y);
        phase_ = Phase::Wait;
        target_.reset();
        prop_.reset();
        misses_.clear();
        propTries_.clear();
    }
    if (!lvl && !gm->worldMode() && Time::time() - levelStart_ > levelTimeLimit) {
        finish(1, fmt::format("no level was in play for {:g} game seconds", levelTimeLimit));
        return;
    }
    // The weapon preview's level plays itself and does not count.
    if (!lvl || levelDone_ || gm->_previewLevel) return;
    if (auto* building = lvl->gameObject().GetComponent<LevelManager_WorldMode>()) {
        // A building's end counts a building, never a level of the list.
        if (building->ended()) {
            levelDone_ = true;
            ++buildings_;
            return;
        }
    } else if (gm->worldMode()) {
        levelDone_ = true;  // the browser and the cutscenes have nothing to knock over
        return;
    } else if (gm->nextLevelPending() || lvl->totalEnemies <= 0) {
        levelDone_ = true;
        ++completed_;
        if (completed_ >= levels) finish(0);
        return;
    }
    if (Time::time() - levelStart_ > levelTimeLimit) {
        // What is still standing, for whoever has to mend the level.
        for (auto& r : opponents_) {
            OpponentScript* o = r.get();
            if (!o || o->isDead) continue;
            Vec3 c = o->bodyCentre();
            Vec2 p;
            bool seen = screenPointOf(c, p);
            Log::warningf("autoplay: {} not down: at ({:.2f}, {:.2f}, {:.2f}), {}{}, {}", o->path(), c.x, c.y, c.z,
                          o->isRagdoll() ? "knocked over" : "standing", o->dontAddKillCount ? ", not counted by the arm" : "",
                          seen ? fmt::format("on screen at ({:.0f}, {:.0f})", p.x, p.y) : std::string("off screen"));
        }
        finish(1, fmt::format("level {} ({}) was not won within {:g} game seconds", gm->levelNo, lvl->gameObject().name(),
                              levelTimeLimit));
    }
}

void AutoplayBot::trackKills() {
    for (auto& r : opponents_) {
        OpponentScript* o = r.get();
        if (!o || !o->isDead) continue;
        if (std::find(counted_.begin(), counted_.end(), r.handle()) != counted_.end()) continue;
        counted_.push_back(r.handle());
        ++kills_;
        lastFall_ = Time::time();
    }
}

ArmController* AutoplayBot::arm() const {
    GameManager* gm = GameManager::instance.get();
    SceneObject* weaponObj = gm ? gm->currentPunch.get() : nullptr;
    if (!weaponObj) return nullptr;
    if (auto* data = weaponObj->GetComponent<WeaponData>(); data && data->controller && !data->controller->onlyVisuals)
        return data->controller.get();
    for (ArmController* a : weaponObj->GetComponentsInChildren<ArmController>())
        if (!a->onlyVisuals) return a;
    return nullptr;
}

BulletManager* AutoplayBot::gunOf(ArmController& a) {
    // Part of the arm's weapon: looked up once per arm, not every frame.
    if (gunArm_.get() != &a) {
        gunArm_ = Ref<ArmController>(&a);
        BulletManager* gun = a.gameObject().GetComponentInChildren<BulletManager>();
        if (!gun && a.transform().parent()) gun = a.transform().root()->GetComponentInChildren<BulletManager>();
        gun_ = Ref<BulletManager>(gun);
    }
    return gun_.get();
}

Camera* AutoplayBot::camera() const {
    GameManager* gm = GameManager::instance.get();
    Transform* camT = gm ? gm->playerCamera.get() : nullptr;
    return camT ? camT->GetComponent<Camera>() : nullptr;
}

Vec3 AutoplayBot::aimPoint(const OpponentScript& o) const {
    if (aimLimb_ >= 0 && size_t(aimLimb_) < o.ragdollRigidbodies.size()) {
        Rigidbody* b = o.ragdollRigidbodies[size_t(aimLimb_)].get();
        // The root's body is the flat base at the feet: the middle of the body instead.
        if (b && b != o.characterRigidbody.get()) return b->worldCenterOfMass();
    }
    return o.bodyCentre();
}

bool AutoplayBot::chooseLob(const ArmController& a, const BulletManager& gun, const OpponentScript& o) {
    Camera* cam = camera();
    if (!cam) return false;
    // As a player looks for a way over a crate: the part of the body drawn
    // for this stroke first, then the others, on the low arc, then the high.
    int drawn = aimLimb_, limbs = int(o.ragdollRigidbodies.size());
    for (bool high : {false, true})
        for (int i = -1; i < limbs; ++i) {
            aimLimb_ = i < 0 ? drawn : (i == drawn ? -1 : i);
            Vec3 at = aimPoint(o);
            LobAim::Shot shot = LobAim::Plan(a, gun, at, high);
            Vec2 p;
            if (!LobAim::ScreenPoint(a, *cam, shot, at, p) || dragGrabsAt(*cam, p)) continue;
            Collider* first = LobAim::FirstHit(shot, at, a.targetLayerMask);
            if (first && first->gameObject().GetComponentInParent<OpponentScript>() == &o) {
                lobHigh_ = high;
                return true;
            }
        }
    aimLimb_ = drawn;
    return false;
}

bool AutoplayBot::dragGrabsAt(const Camera& cam, const Vec2& screen) const {
    // A level's body dragger takes whatever body is under the press, and a
    // throw's press would pull it about (an opponent dragged falls uncounted).
    LevelManager* lvl = level_.get();
    if (!lvl) return false;
    for (TestingRBDRAG* d : lvl->gameObject().GetComponentsInChildren<TestingRBDRAG>()) {
        RaycastHit hit;
        if (Physics::Raycast(cam.ScreenPointToRay(Vec3(screen, 0)), hit, d->maxDistance, d->activeLayer) && hit.rigidbody)
            return true;
    }
    return false;
}

bool AutoplayBot::screenPointOf(const Vec3& world, Vec2& out) const {
    Camera* cam = camera();
    if (!cam) return false;
    Vec3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0) return false;  // behind the camera
    int w = cam->pixelWidth(), h = cam->pixelHeight();
    if (s.x < 0 || s.y < 0 || s.x > float(w) || s.y > float(h)) return false;
    out = Vec2(s.x, s.y);
    return true;
}

void AutoplayBot::targetPool(std::vector<OpponentScript*>& best, std::vector<OpponentScript*>& rest) const {
    // Standing opponents that count first; then any not yet counted (an
    // opponent that only a projectile may count, or one that fell uncounted).
    for (auto& r : opponents_) {
        OpponentScript* o = r.get();
        if (!o || o->isDead || !o->gameObject().activeInHierarchy()) continue;
        Vec2 p;
        if (!screenPointOf(o->bodyCentre(), p)) continue;
        int tries = 0;
        for (auto& [h, n] : misses_)
            if (h == r.handle()) tries = n;
        bool fresh = tries < kStrokesPerTarget;
        if (!o->dontAddKillCount && !o->isRagdoll() && fresh) best.push_back(o);
        else rest.push_back(o);
    }
}

OpponentScript* AutoplayBot::pickTarget() {
    std::vector<OpponentScript*> best, rest;
    targetPool(best, rest);
    auto& pool = best.empty() ? rest : best;
    if (pool.empty()) {
        misses_.clear();  // everything was tried: start over
        return nullptr;
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    return pool[pick(rng_)];
}

int AutoplayBot::countStroke(Handle target) {
    for (auto& [h, n] : misses_)
        if (h == target) return ++n;
    misses_.emplace_back(target, 1);
    return 1;
}

EatTrigger* AutoplayBot::mouthToFeed(const ArmController& arm, Vec2& screen, bool& inside) const {
    LevelManager* lvl = level_.get();
    GameManager* gm = GameManager::instance.get();
    if (!lvl || !gm || !gm->playerCamera) return nullptr;
    Vec3 eye = gm->playerCamera->position();
    for (EatTrigger* e : lvl->gameObject().GetComponentsInChildren<EatTrigger>()) {
        auto* box = e->GetComponent<BoxCollider>();
        Vec3 centre;
        if (!e->onlyOpponents || e->lastEatTime >= 0 || !box || !propPointOf(e->gameObject(), centre)) continue;
        // The held body hangs where the pointer's ray meets the arm's grab
        // distance: look for a point of the trigger that far from the eye.
        Vec3 best = centre;
        float err = 1e30f;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                for (int k = 0; k < 5; ++k) {
                    Vec3 f = Vec3(float(i), float(j), float(k)) / 4.f - 0.5f;
                    Vec3 p = box->transform().TransformPoint(box->center() + f * box->size());
                    float d = std::fabs(glm::distance(p, eye) - arm.grabDistance);
                    if (d < err) err = d, best = p;
                }
        inside = err < 0.1f;
        if (screenPointOf(inside ? best : centre, screen)) return e;
    }
    return nullptr;
}

bool AutoplayBot::heldByDragger() const {
    LevelManager* lvl = level_.get();
    if (!lvl) return false;
    for (TestingRBDRAG* d : lvl->gameObject().GetComponentsInChildren<TestingRBDRAG>())
        if (d->springJoint && d->springJoint->connectedBody()) return true;
    return false;
}

bool AutoplayBot::propPointOf(const SceneObject& prop, Vec3& out) const {
    // The middle of the prop's collider: the part a stroke has to touch.
    Collider* c = prop.GetComponent<Collider>();
    if (!c) c = prop.GetComponentInChildren<Collider>();
    if (!c || !c->isActiveAndEnabled()) return false;
    out = c->transform().TransformPoint(c->center());
    return true;
}

SceneObject* AutoplayBot::pickProp() {
    LevelManager* lvl = level_.get();
    SceneObject* weaponObj = GameManager::instance ? GameManager::instance->currentPunch.get() : nullptr;
    if (!lvl || !weaponObj) return nullptr;
    // What the weapon can do to a prop, as a player sees it: a solid fist
    // or shots touch (and burn) things, a beam only passes through them,
    // a claw without a fist touches nothing.
    bool shoots = weaponObj->GetComponentInChildren<BulletManager>() != nullptr;
    bool solid = shoots, reaches = shoots;
    for (Collider* c : weaponObj->GetComponentsInChildren<Collider>()) {
        if (!LevelProps::OnWeaponLayer(c->gameObject())) continue;
        reaches = true;
        if (!c->isTrigger()) solid = true;
    }
    if (!reaches) return nullptr;
    auto tries = [&](SceneObject& o) {
        for (auto& [h, n] : propTries_)
            if (h == o.handle()) return n;
        return 0;
    };
    auto usable = [&](SceneObject& o) {
        Vec3 p;
        Vec2 s;
        return o.activeInHierarchy() && tries(o) < kStrokesPerProp && propPointOf(o, p) && screenPointOf(p, s);
    };
    SceneObject& root = lvl->gameObject();
    // A prop that wins the level comes first.
    for (biplane* b : root.GetComponentsInChildren<biplane>())
        if (usable(b->gameObject())) return &b->gameObject();
    if (solid) {
        for (burn* b : root.GetComponentsInChildren<burn>())
            if (usable(b->gameObject())) return &b->gameObject();
        for (gojira* g : root.GetComponentsInChildren<gojira>())
            if (usable(g->gameObject())) return &g->gameObject();
    }
    // Then a bomb that would down a crowd (never one strapped to an opponent).
    for (Bomb* b : root.GetComponentsInChildren<Bomb>()) {
        SceneObject* blastObj = b->explosionObj.get();
        ExplosionBlast* blast = blastObj ? blastObj->GetComponent<ExplosionBlast>() : nullptr;
        if (!blast || blastObj->activeSelf() || b->gameObject().GetComponentInParent<OpponentScript>()) continue;
        if (!usable(b->gameObject())) continue;
        int inReach = 0;
        for (auto& r : opponents_) {
            OpponentScript* o = r.get();
            if (o && !o->isDead && !o->isRagdoll() &&
                glm::distance(o->bodyCentre(), blastObj->transform().position()) <= blast->radius)
                ++inReach;
        }
        if (inReach >= kBombWorth) return &b->gameObject();
    }
    // An eat prop that a stroke sets off (a beam's too), once a level, as a
    // player tries what it does: its eat stroke sends every arm out at once.
    // One that only a carried body sets off waits for a grab (Carry).
    for (EatTrigger* e : root.GetComponentsInChildren<EatTrigger>()) {
        Collider* c = e->GetComponent<Collider>();
        if (!e->onlyOpponents && c && !c->isTrigger() && e->lastEatTime < 0 && usable(e->gameObject())) return &e->gameObject();
    }
    // A toy that answers a hit (a dancing mascot), once a level, likewise.
    for (HitEvent* h : root.GetComponentsInChildren<HitEvent>())
        if (h->hits == 0 && usable(h->gameObject())) return &h->gameObject();
    return nullptr;
}

bool AutoplayBot::carry(ArmController& arm, double inPhase) {
    ArmController* a = &arm;
    Camera* cam = camera();
    float h = cam ? float(cam->pixelHeight()) : float(Screen::height());
    float step = h * 0.5f * Time::deltaTime();
    auto letGo = [&] {
        InputFeed::pointerUp(pointer_.x, pointer_.y);
        return true;
    };
    // A hungry mouth in the level: carry the body into it and hold it
    // there until the mouth bites, so the arm eats the body it holds.
    // (With no spot at the arm's grab distance, let go at the mouth: the
    // throw carries the body in.)
    if (a->eatPerson) return letGo();  // the eat stroke ignores the release
    Vec2 mouth;
    bool inside = false;
    if (!a->pullTowards && mouthToFeed(*a, mouth, inside)) {
        Vec2 d = mouth - pointer_;
        float left = glm::length(d);
        pointer_ = left > step * 2 ? pointer_ + d / left * step * 2.f : mouth;
        InputFeed::pointerMove(pointer_.x, pointer_.y);
        bool there = pointer_ == mouth;
        if ((there && (!inside || inPhase >= kRecoverLimit / 2)) || inPhase >= kRecoverLimit) return letGo();
        return false;
    }
    // Swing the held body upward, then let go: the arm throws it as it retracts.
    pointer_.y = std::min(pointer_.y + step, h * 0.95f);
    InputFeed::pointerMove(pointer_.x, pointer_.y);
    if (inPhase >= kCarry || a->pullTowards) return letGo();
    return false;
}

void AutoplayBot::play() {
    if (!level_ || levelDone_) return;
    ArmController* a = arm();
    if (!a) return;
    double now = Time::time();
    double inPhase = now - phaseStart_;
    auto enter = [&](Phase p) {
        phase_ = p;
        phaseStart_ = now;
    };
    BulletManager* gun = gunOf(*a);
    auto aimAtTarget = [&]() -> bool {
        Vec2 p;
        Vec3 at;
        if (SceneObject* prop = prop_.get()) {
            if (!propPointOf(*prop, at)) return false;
        } else if (OpponentScript* t = target_.get()) {
            at = aimPoint(*t);
        } else {
            return false;
        }
        if (!screenPointOf(at, p)) return false;
        // A shot that falls is aimed above the mark, by the arc it flies.
        if (gun && gun->useGravity) {
            Camera* cam = camera();
            if (cam && !LobAim::ScreenPoint(*a, *cam, LobAim::Plan(*a, *gun, at, lobHigh_), at, p)) return false;
        }
        pointer_ = p;
        return true;
    };

    switch (phase_) {
    case Phase::Wait: {
        prop_.reset();
        if (SceneObject* prop = pickProp()) {
            prop_ = prop;
            bool known = false;
            for (auto& [h, n] : propTries_)
                if (h == prop->handle()) known = true, ++n;
            if (!known) propTries_.emplace_back(prop->handle(), 1);
            if (!aimAtTarget()) return;
            ++strokes_;
            InputFeed::pointerDown(pointer_.x, pointer_.y);
            enter(Phase::Aim);
            return;
        }
        OpponentScript* t = pickTarget();
        if (!t) return;
        target_ = t;
        int tries = countStroke(target_.handle());
        // The first stroke goes for the middle of the body; later ones for a
        // limb drawn at random, since a prop in the way of one line of
        // attack (a crate's corner, a platform) is rarely in the way of all.
        aimLimb_ = -1;
        if (tries > 1 && !t->ragdollRigidbodies.empty())
            aimLimb_ = int(std::uniform_int_distribution<size_t>(0, t->ragdollRigidbodies.size() - 1)(rng_));
        lobHigh_ = false;
        if (gun && gun->useGravity && !chooseLob(*a, *gun, *t)) {
            // No clear throw at it: another opponent with one, as a player
            // looks past a crate to someone in the open; else it anyway.
            int drawn = aimLimb_;
            std::vector<OpponentScript*> best, rest;
            targetPool(best, rest);
            best.insert(best.end(), rest.begin(), rest.end());
            auto other = std::find_if(best.begin(), best.end(), [&](OpponentScript* o) {
                aimLimb_ = -1;
                return o != t && chooseLob(*a, *gun, *o);
            });
            if (other != best.end()) {
                target_ = *other;
                countStroke(target_.handle());
            } else {
                aimLimb_ = drawn;
                lobHigh_ = false;
            }
        }
        if (!aimAtTarget()) return;
        ++strokes_;
        InputFeed::pointerDown(pointer_.x, pointer_.y);
        enter(Phase::Aim);
        return;
    }
    case Phase::Aim: {
        // Follow the target while it moves (platforms, falling neighbours),
        // unless a dragger holds it under the pointer: then the pointer
        // stays, or body and pointer would chase each other away.
        if (!heldByDragger() && aimAtTarget()) InputFeed::pointerMove(pointer_.x, pointer_.y);
        double hold = kPunchHold;
        if (gun) hold = kChargeHold;
        else if (a->isContinuousBeam) hold = kBeamHold;
        if (a->grabAttack) {
            if (a->_grabbing) {
                enter(Phase::Carry);
            } else if (inPhase >= kGrabWait) {
                InputFeed::pointerUp(pointer_.x, pointer_.y);
                enter(Phase::Recover);
            }
            return;
        }
        if (inPhase >= hold) {
            InputFeed::pointerUp(pointer_.x, pointer_.y);
            enter(Phase::Recover);
        }
        return;
    }
    case Phase::Carry: {
        if (carry(*a, inPhase)) enter(Phase::Recover);
        return;
    }
    case Phase::Recover: {
        if (a->isRetracting) sawRetract_ = true;
        bool rest = !a->isExtending && !a->isRetracting && !a->isFollowingMouse;
        if ((rest && sawRetract_) || inPhase >= kRecoverLimit || (rest && inPhase >= 1.0 && !a->_grabbing)) {
            sawRetract_ = false;
            enter(Phase::Wait);
        }
        return;
    }
    }
}

// --- world mode ----------------------------------------------------------

namespace {
// Game seconds the browser or a cutscene may stay in view before the run fails
// (a fly-through past five buildings takes 9.5 s, a cutscene 6.8 s).
constexpr double kWorldStepLimit = 60;
constexpr int kSwipeFrames = 8;  // a quick flick, one pointer event a frame
constexpr int kEnterFrames = 10; // frames a world button tap may take to open the browser
constexpr double kBackAfter = 0.5;  // game seconds into the first building before its BACK is tapped
}  // namespace

bool AutoplayBot::wantWorld() const {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->worldMode() || !gm->worldBtn || !gm->worldBtn->activeInHierarchy()) return false;
    if (worldOnly) return !worldPlayed_;
    // A building waits while no more are completed than the level number makes available.
    int available = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault) / 100;
    // At most one building per level won in this run: a huge saved level
    // number would otherwise keep the bot in buildings for ever.
    return PreferenceStore::GetInt(SavedKeys::completedBuildings, 0) <= available && buildings_ <= completed_;
}

void AutoplayBot::tapAt(const Vec4& r) {
    Vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    gesture_.push_back({0, c});
    gesture_.push_back({2, c});
}

void AutoplayBot::swipeBy(float dx) {
    float w = float(Screen::width()), h = float(Screen::height());
    Vec2 from(w * 0.5f - dx * 0.5f, h * 0.55f);
    gesture_.push_back({0, from});
    for (int i = 1; i < kSwipeFrames; ++i) gesture_.push_back({1, from + Vec2(dx * float(i) / kSwipeFrames, 0)});
    gesture_.push_back({2, from + Vec2(dx, 0)});
}

bool AutoplayBot::gestureRunning() {
    if (gesture_.empty()) return false;
    auto [kind, p] = gesture_.front();
    gesture_.erase(gesture_.begin());
    pointer_ = p;
    if (kind == 0) InputFeed::pointerDown(p.x, p.y);
    else if (kind == 1) InputFeed::pointerMove(p.x, p.y);
    else InputFeed::pointerUp(p.x, p.y);
    return true;
}

bool AutoplayBot::stepWorld() {
    GameManager* gm = GameManager::instance.get();
    if (gestureRunning()) return true;
    if (!gm->worldMode()) {
        if (worldEntering_) {
            // The tap lands on the next frame; the browser opens with it.
            if (++enterFrames_ > kEnterFrames) finish(1, "the world button did not open the building browser");
            return true;
        }
        if (worldOnly && worldPlayed_) {
            finish(0);  // back in the normal game
            return true;
        }
        // Enter between strokes (or as a new level comes), so no press of
        // the arm is cut short.
        bool newLevel = gm->currentLevel.get() != level_.get();
        bool between = phase_ == Phase::Wait || (phase_ == Phase::Recover && newLevel);
        if (between && wantWorld()) {
            auto* r = gm->worldBtn->GetComponent<RectTransform>();
            if (!r) return false;
            tapAt(r->screenRect());
            worldEntering_ = true;
            enterFrames_ = 0;
            return true;
        }
        if (worldOnly && gm->currentLevel)
            finish(1, fmt::format("world mode: the world button is hidden at level {} (it shows from level {})", gm->levelNo,
                                  gm->RemoteWorldButtonLevel()));
        return worldOnly;  // world mode only: the normal levels are not played
    }
    worldEntering_ = false;
    worldPlayed_ = true;

    LevelManager* lvl = gm->currentLevel.get();
    Handle h = lvl ? lvl->handle() : Handle{};
    if (!(h == worldLevel_)) {
        worldLevel_ = h;
        worldStepStart_ = Time::time();
    }
    if (auto* building = lvl ? lvl->gameObject().GetComponent<LevelManager_WorldMode>() : nullptr)
        return leaveBuildingOnce(*building);  // else a building: fight as usual
    if (backState_ == BackState::Tapped) {
        // BACK leaves for the browser and counts nothing.
        backState_ = BackState::Done;
        if (!lvl || !lvl->gameObject().GetComponent<WorldCameraControl>())
            finish(1, fmt::format("world mode: BACK in a building opened {}, not the building browser",
                                  lvl ? lvl->gameObject().name() : "nothing"));
        else if (int now = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0); now != backFromCompleted_)
            finish(1, fmt::format("world mode: BACK in a building changed the completed buildings from {} to {}",
                                  backFromCompleted_, now));
        if (finished()) return true;
    }
    trackLevel();  // the browser and cutscenes: nothing to play, but a level in view
    if (Time::time() - worldStepStart_ > kWorldStepLimit) {
        finish(1, fmt::format("world mode: {} stayed in view for {:g} game seconds", lvl ? lvl->gameObject().name() : "nothing",
                              kWorldStepLimit));
        return true;
    }
    if (lvl && lvl->gameObject().GetComponent<WorldCameraControl>()) browse();
    return true;  // a cutscene: watch it
}

bool AutoplayBot::leaveBuildingOnce(const LevelManager_WorldMode& building) {
    // World mode only: the first building is left once by its BACK control,
    // half a second into it and before the first stroke (a building of a few
    // opponents can be won before a stroke ends), then played from the browser.
    GameManager* gm = GameManager::instance.get();
    bool due = worldOnly && backState_ == BackState::None && phase_ == Phase::Wait && !building.ended();
    if (due && Time::time() - worldStepStart_ < kBackAfter) return true;  // hold the first stroke
    if (backState_ == BackState::Tapped) {  // the release lands on the next frame
        if (++enterFrames_ > kEnterFrames) finish(1, "world mode: BACK did not leave the building level");
        return true;
    }
    if (backState_ == BackState::Tapping && !tapDown_) {  // released already, by the prompt check
        backState_ = BackState::Tapped;
        return true;
    }
    if (!worldOnly || !(due || backState_ == BackState::Tapping)) return false;
    if (due) {
        backFromCompleted_ = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0);
        enterFrames_ = 0;
        Log::infof("autoplay: BACK tapped in {}", building.gameObject().name());
    }
    if (!tap(gm->buildingBackBtn)) {
        finish(1, "world mode: no BACK control shows in the building level");
        return true;
    }
    backState_ = tapDown_ ? BackState::Tapping : BackState::Tapped;
    return true;
}

void AutoplayBot::browse() {
    GameManager* gm = GameManager::instance.get();
    auto* browser = gm->currentLevel->gameObject().GetComponent<WorldCameraControl>();
    if (browser->moving()) return;
    const BuildingData* b = browser->current();
    int number = b ? b->buildingNumber : -1;
    // Once a run: a swipe to the next building and back, as a player looks around.
    if (!swipeShown_ && swipeStage_ == 0 && number >= 0 && number < browser->buildingLength) {
        swipeFrom_ = number;
        swipeStage_ = 1;
        swipeBy(-float(Screen::width()) * 0.4f);  // to the left: the next higher number
        return;
    }
    if (swipeStage_ == 1) {
        swipeStage_ = 2;
        swipeBy(float(Screen::width()) * 0.4f);  // and back to the right
        return;
    }
    if (swipeStage_ == 2) {
        swipeStage_ = 0;
        swipeShown_ = true;
        if (number != swipeFrom_) Log::warningf("autoplay: the swipes there and back ended on building {}, not {}", number, swipeFrom_);
    }
    // Its share played (one building per level won; in world mode only,
    // each building once), the bot goes back: at a huge saved level the
    // browser would offer buildings for ever.
    if (buildings_ > (worldOnly ? browser->buildingLength : completed_)) {
        SceneObject* back = browser->gameObject().Find("BrowserUI/BackBtn");
        auto* r = back && back->activeInHierarchy() ? back->GetComponent<RectTransform>() : nullptr;
        if (r) tapAt(r->screenRect());
        return;
    }
    SceneObject* play = browser->playBtn.get();
    if (!play || !play->activeInHierarchy()) return;
    if (auto* r = play->GetComponent<RectTransform>()) tapAt(r->screenRect());
}
