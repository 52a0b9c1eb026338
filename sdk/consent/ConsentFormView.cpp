/*
 * Builds a two-page consent dialog from scene objects and hands the player's choice to one
 * callback. Create stores the callback and calls build, which lays out both pages and hides the
 * second. The first page answers all or nothing at once, or leads to the second, where presses
 * edit options_ until the confirm button sends it. Every path ends in answer(), which lets only
 * the first press through.
 */
#include "sdk/consent/ConsentFormView.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/ui/SandboxWidgets.h"

using namespace engine;
using sandbox_ui::child;
using sandbox_ui::fill;
using sandbox_ui::label;

void ConsentFormView::reflect(Reflector<ConsentFormView>&) {}

namespace {

const Color kBackdrop{0.05f, 0.06f, 0.12f, 0.7f};  // the splash shows through
const Color kPanel{0.97f, 0.97f, 0.99f, 1};
const Color kInk{0.10f, 0.11f, 0.16f, 1};
const Color kBlue{0.16f, 0.40f, 0.92f, 1};
const Color kGrey{0.86f, 0.87f, 0.91f, 1};
const Color kOn{0.22f, 0.69f, 0.0f, 1};

// Index i must mean the same purpose here, in purpose() and in kToggleNames, because build and
// refreshToggles use one index for all three.
const char* const kPurposeNames[4] = {"Ad user data", "Analytics storage", "Ad personalisation", "Ad storage"};
// Returns a reference into c, so toggle can flip the field in place. i must be 0 to 3.
bool& purpose(ConsentChoice& c, int i) {
    bool* p[4] = {&c.adUserData, &c.analyticsStorage, &c.adPersonalization, &c.adStorage};
    return *p[i];
}

}  // namespace

ConsentFormView* ConsentFormView::Create(std::function<void(ConsentChoice)> answered) {
    Engine& e = Engine::current();
    SceneObject* o = e.CreateObject(kObjectName);
    e.DontDestroyOnLoad(o);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* v = o->AddComponent<ConsentFormView>();
    v->answered_ = std::move(answered);
    v->build();
    return v;
}

void ConsentFormView::build() {
    Transform& root = transform();
    fill(sandbox_ui::stretch(root, "Backdrop"), kBackdrop);  // takes every press meant for the game

    // Page 1: the message and the three answers (canvas units of 1080 x 1920).
    SceneObject* m = child(root, "Main", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {940, 1180});
    fill(m, kPanel);
    label(child(m->transform(), "Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {860, 120}), "Your privacy matters", 64,
          kInk);
    Text* body = label(child(m->transform(), "Body", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -190}, {840, 420}),
                       "Knockabout and its ad partners would like to use your data to show ads that suit you, to "
                       "measure ads and to understand how the game is played. You can change your mind at any time.",
                       40, kInk, false);
    body->wrap = true;
    // The three buttons are placed from the panel's bottom edge: a height of 140 at 60, 230 and
    // 400 leaves gaps of 30.
    sandbox_ui::button(child(m->transform(), kConsentButton, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 400}, {820, 140}), kBlue,
                       "CONSENT", 52, Color::white(), [this] { answer(ConsentChoice::all(true)); });
    sandbox_ui::button(child(m->transform(), kDoNotConsentButton, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 230}, {820, 140}),
                       kGrey, "DO NOT CONSENT", 52, kInk, [this] { answer(ConsentChoice::all(false)); });
    sandbox_ui::button(child(m->transform(), kManageButton, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {820, 140}), kPanel,
                       "MANAGE OPTIONS", 48, kBlue, [this] { openOptions(); });
    main_ = m;

    // Page 2: one switch per purpose.
    SceneObject* g = child(root, "Manage", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {940, 1180});
    fill(g, kPanel);
    label(child(g->transform(), "Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {860, 120}), "Manage options", 64, kInk);
    for (int i = 0; i < 4; ++i) {
        // Row centres, measured down from the panel's top: -220, -390, -560, -730. Rows are 120
        // high, so 50 stays free between them.
        float y = -220.f - 170.f * float(i);
        label(child(g->transform(), "Purpose", {0, 1}, {0, 1}, {0, 0.5f}, {60, y}, {520, 120}), kPurposeNames[i], 44, kInk,
              false);
        SceneObject* t = child(g->transform(), kToggleNames[i], {1, 1}, {1, 1}, {1, 0.5f}, {-60, y}, {240, 120});
        // Starts grey and OFF to agree with options_, which begins with everything refused.
        sandbox_ui::button(t, kGrey, "OFF", 44, kInk, [this, i] { toggle(i); });
        toggles_[i] = t;
    }
    sandbox_ui::button(child(g->transform(), kConfirmButton, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {820, 140}), kBlue,
                       "CONFIRM CHOICES", 52, Color::white(), [this] { answer(options_); });
    g->SetActive(false);
    manage_ = g;
}

// Also false before build has made the page.
bool ConsentFormView::managing() const { return manage_ && manage_->activeSelf(); }

void ConsentFormView::openOptions() {
    if (SceneObject* m = main_.get()) m->SetActive(false);
    if (SceneObject* g = manage_.get()) g->SetActive(true);
    refreshToggles();
}

void ConsentFormView::toggle(int i) {
    // Changes only the form's own copy; nothing reaches the callback before the confirm button.
    bool& p = purpose(options_, i);
    p = !p;
    refreshToggles();
}

void ConsentFormView::refreshToggles() {
    for (int i = 0; i < 4; ++i) {
        SceneObject* t = toggles_[i].get();
        if (!t) continue;
        bool on = purpose(options_, i);
        if (auto* img = t->GetComponent<Image>()) img->color = on ? kOn : kGrey;
        // The caption is expected to be the button's first child; another child placed ahead of it
        // would be given the text instead.
        if (!t->transform().children().empty()) sandbox_ui::setText(&t->transform().children()[0]->gameObject(), on ? "ON" : "OFF");
    }
}

// The choice comes by value, so it doesn't depend on options_ once the form is being destroyed.
void ConsentFormView::answer(ConsentChoice c) {
    if (!answered_) return;  // a second press in the same frame
    auto done = std::move(answered_);
    // A moved-from std::function is not guaranteed to be empty, and the check at the top relies on
    // it being so.
    answered_ = nullptr;
    Destroy(&gameObject());
    // Runs last and from a local, so nothing here touches the form after the callback, whatever
    // that does.
    done(c);
}
