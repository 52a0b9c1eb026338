/*
 * Draws the sandbox's test ads from two panels under one canvas: a banner strip and a full-screen
 * ad. Shared() finds or builds the overlay, the show and open calls fill and activate a panel, and
 * the hide and close calls only deactivate it, so the same objects serve later ads. The owner
 * drives the countdown and the close button; a press goes back to it through the stored callback.
 * Parts are held by Ref and tested before use, so a missing one is skipped.
 */
#include "sdk/mediation/SandboxAdOverlay.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/ui/SandboxWidgets.h"

using namespace engine;
using sandbox_ui::child;
using sandbox_ui::fill;
using sandbox_ui::label;

void SandboxAdOverlay::reflect(Reflector<SandboxAdOverlay>& r) { r.method("PressClose", &SandboxAdOverlay::PressClose); }

namespace {

RectTransform* rectOf(SceneObject* o) { return o ? o->GetComponent<RectTransform>() : nullptr; }

const Color kBannerColour{1.0f, 0.83f, 0.18f, 1};     // test-ad yellow
const Color kFullScreenColour{0.10f, 0.12f, 0.22f, 1};  // opaque: the game is not seen behind
const Color kInk{0.08f, 0.08f, 0.10f, 1};

}  // namespace

SandboxAdOverlay* SandboxAdOverlay::Create() {
    Engine& e = Engine::current();
    SceneObject* o = e.CreateObject(kObjectName);
    e.DontDestroyOnLoad(o);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* overlay = o->AddComponent<SandboxAdOverlay>();
    overlay->build();
    return overlay;
}

SandboxAdOverlay* SandboxAdOverlay::Shared() {
    // A lookup by name; an object already marked for destruction is passed over, since an ad shown
    // on it would vanish with it.
    if (SceneObject* o = Engine::current().FindObject(kObjectName))
        if (auto* overlay = o->GetComponent<SandboxAdOverlay>(); overlay && !o->isPendingDestroy()) return overlay;
    return Create();
}

void SandboxAdOverlay::build() {
    Transform& root = transform();
    // Banner strip: full width, its height set from pixels in layout().
    SceneObject* b = child(root, "SandboxBanner", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150});
    fill(b, kBannerColour);
    SceneObject* cap = child(b->transform(), "Caption", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label(cap, "TEST AD", 56, kInk);
    b->SetActive(false);
    banner_ = b;
    bannerCaption_ = cap;

    // Full-screen ad: an opaque panel that takes every press.
    SceneObject* f = child(root, "SandboxFullScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill(f, kFullScreenColour);
    SceneObject* badge = child(f->transform(), "Badge", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 260}, {560, 200});
    fill(badge, kBannerColour);
    label(child(badge->transform(), "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "TEST AD", 110, kInk);
    SceneObject* title = child(f->transform(), "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {960, 140});
    label(title, "", 64, Color::white());
    SceneObject* count = child(f->transform(), "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {960, 140});
    label(count, "", 72, kBannerColour);
    SceneObject* close = child(f->transform(), kCloseButtonName, {1, 1}, {1, 1}, {1, 1}, {-40, -60}, {260, 120});
    sandbox_ui::button(close, Color(0.92f, 0.92f, 0.95f, 1), "X  CLOSE", 44, kInk, [this] { PressClose(); });
    close->SetActive(false);
    f->SetActive(false);
    fullScreen_ = f;
    title_ = title;
    countdown_ = count;
    close_ = close;
}

void SandboxAdOverlay::layout() {
    RectTransform* r = rectOf(banner_.get());
    Canvas* c = GetComponent<Canvas>();
    if (!r || !c) return;
    float s = c->scaleFactor();
    // Pixels to canvas units: 150 px at a scale factor of 1.5 gives 100 units. A factor of 0 or
    // below leaves the pixel value as it is.
    float h = s > 0 ? bannerPx_ / s : bannerPx_;
    bool top = bannerWhere_ == BannerPosition::Top;
    // Holds the strip's lower and upper y anchors, x for anchorMin and y for anchorMax; both are
    // equal, so the height comes from sizeDelta alone.
    Vec2 anchorY = top ? Vec2(1, 1) : Vec2(0, 0);
    // Called from each Update, so the rect is rewritten only when its height or edge has changed.
    if (r->sizeDelta.y != h || r->anchorMin.y != anchorY.x) {
        r->anchorMin = {0, anchorY.x};
        r->anchorMax = {1, anchorY.y};
        r->pivot = {0.5f, top ? 1.f : 0.f};
        r->sizeDelta = {0, h};
        r->applyTree();
    }
}

// The canvas scale factor may change under a shown banner; recomputing here keeps the strip at its
// height in pixels.
void SandboxAdOverlay::Update() { layout(); }

void SandboxAdOverlay::showBanner(float heightPx, BannerPosition where, const std::string& caption) {
    bannerPx_ = heightPx;
    bannerWhere_ = where;
    sandbox_ui::setText(bannerCaption_.get(), caption);
    if (SceneObject* b = banner_.get()) b->SetActive(true);
    // Places the strip now instead of at the next Update.
    layout();
}

void SandboxAdOverlay::hideBanner() {
    if (SceneObject* b = banner_.get()) b->SetActive(false);
}

void SandboxAdOverlay::openFullScreen(const std::string& title, std::function<void()> onClose) {
    onClose_ = std::move(onClose);
    sandbox_ui::setText(title_.get(), title);
    // Clears what the last ad left; the owner must show the close button after this call, not
    // before it.
    setCountdown("");
    showCloseButton(false);
    if (SceneObject* f = fullScreen_.get()) f->SetActive(true);
}

void SandboxAdOverlay::setCountdown(const std::string& text) {
    sandbox_ui::setText(countdown_.get(), text);
}

void SandboxAdOverlay::showCloseButton(bool on) {
    if (SceneObject* c = close_.get()) c->SetActive(on);
}

void SandboxAdOverlay::closeFullScreen() {
    // Dropped with the ad, so a later press calls nothing.
    onClose_ = nullptr;
    if (SceneObject* f = fullScreen_.get()) f->SetActive(false);
}

void SandboxAdOverlay::PressClose() {
    // The callback may close the overlay (and clear onClose_): call a copy.
    if (auto fn = onClose_) fn();
}

bool SandboxAdOverlay::bannerShown() const { return banner_ && banner_->activeSelf(); }
bool SandboxAdOverlay::fullScreenShown() const { return fullScreen_ && fullScreen_->activeSelf(); }
// closeFullScreen() deactivates the panel only, so the button's own flag can still be true; the
// panel has to be asked too.
bool SandboxAdOverlay::closeButtonShown() const { return close_ && close_->activeSelf() && fullScreenShown(); }

std::string SandboxAdOverlay::countdownText() const {
    SceneObject* c = countdown_.get();
    Text* t = c ? c->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}
