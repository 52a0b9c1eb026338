/*
 * Exercises widgets on a single 1080 by 1920 canvas: how text effects are drawn, how scrollbars
 * and masks bound their content, which element takes a press, and how controls show their state.
 * Each test hangs rectangles under the fixture's canvas, then calls setters or feeds pointer and
 * key input, and reads the outcome from tints, click counts, raycasts or draw lists. Input and
 * control tints need a frame to take effect, while raycasts and scrollbar moves are read directly.
 * The remaining tests look up types by name and check the warnings about stretched sprites.
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/input/InputFeed.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class WidgetTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // Has to run first, since make below needs what the base fixture sets up.
        EngineFixture::SetUp();
        // At this size one canvas unit is one pixel and the screen centre is (540, 960), the point
        // the presses below aim at.
        Screen::set(1080, 1920);
        cv = make("Canvas");
        cv->AddComponent<Canvas>();
    }
    RectTransform* rect(Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
        auto* o = make(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        // One anchor point serves as both minimum and maximum, so sizeDelta is the plain size and
        // does not follow the parent.
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        r->applyTree();
        return r;
    }
    SceneObject* cv = nullptr;
};

TEST_F(WidgetTest, ShadowTypeEffectsAreFoundTogetherAndDrawUnderTheText) {
    auto* r = rect(&cv->transform(), "Title", {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* t = r->gameObject().AddComponent<Text>();
    t->text = "A";
    auto* sh = r->gameObject().AddComponent<Shadow>();
    auto* ol = r->gameObject().AddComponent<Outline>();
    // Asking for the base type also returns the Outline, which lets the loop below colour both
    // effects through Shadow pointers.
    auto effects = r->gameObject().GetComponents<Shadow>();
    ASSERT_EQ(effects.size(), 2u) << "an outline is a shadow-type effect";
    for (Shadow* s : effects) s->effectColor = Color(1, 0, 0, 1);
    DrawList2D list;
    // Each quad takes six indices, two triangles. The glyph and its shadow are 2 quads, and the
    // outline adds eight copies of both: 2 * 9 = 18. Effects go first in the list so that the text
    // covers them.
    t->emit(list);
    // One glyph, one shadow copy and eight outline copies of both.
    EXPECT_EQ(list.indices.size() / 6, 1u * 2 * 9);
    EXPECT_EQ(list.vertices.back().color, DrawList2D::pack(Color::white())) << "the text itself is drawn last";
    EXPECT_EQ(list.vertices.front().color, DrawList2D::pack(Color(1, 0, 0, 1)));
    (void)sh;
    (void)ol;
}

TEST_F(WidgetTest, ScrollbarMovesTheContentRow) {
    auto* view = rect(&cv->transform(), "Viewport", {0.5f, 0.5f}, {0, 0}, {1000, 400});
    auto* content = rect(&view->transform(), "Content", {0, 0.5f}, {0, 0}, {3000, 400});
    auto* bar = rect(&cv->transform(), "Bar", {0.5f, 0}, {0, 100}, {800, 40});
    auto* sb = bar->gameObject().AddComponent<Scrollbar>();
    sb->content = content;
    // The content is 3000 wide in a viewport of 1000, so it can travel 2000: value 0 lines up the
    // left edges, 1 lines up the right edges and 0.5 shifts the row 1000 to the left.
    sb->setValue(0);
    float left = view->screenRect().x;
    EXPECT_NEAR(content->screenRect().x, left, 0.01f);
    sb->setValue(1);
    EXPECT_NEAR(content->screenRect().x + 3000, left + 1000, 0.01f) << "value 1 shows the end";
    sb->setValue(0.5f);
    EXPECT_NEAR(content->screenRect().x, left - 1000, 0.01f);
    // Out of range on purpose: the value is held at 1.
    sb->setValue(7);
    EXPECT_FLOAT_EQ(sb->value(), 1);
}

TEST_F(WidgetTest, TopmostElementTakesThePress) {
    auto* back = rect(&cv->transform(), "Back", {0.5f, 0.5f}, {0, 0}, {800, 800});
    back->gameObject().AddComponent<Image>();
    auto* backButton = back->gameObject().AddComponent<Button>();
    auto* front = rect(&cv->transform(), "Front", {0.5f, 0.5f}, {0, 0}, {200, 200});
    front->gameObject().AddComponent<Image>();
    auto* frontButton = front->gameObject().AddComponent<Button>();
    int backClicks = 0, frontClicks = 0;
    backButton->onClick.AddListener(this, [&] { ++backClicks; });
    frontButton->onClick.AddListener(this, [&] { ++frontClicks; });
    ScriptedInput s(*engine);
    // The front button covers x 440 to 640 and the back one 140 to 940. The first tap hits both
    // and must reach only the later sibling; the second, at x = 840, is on the back button alone.
    s.tap(540, 960).wait(0.1).tap(540 + 300, 960);
    frames(30);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(engine->service<UiSystem>().raycast({540, 960})->gameObject().name(), "Front");
    EXPECT_EQ(engine->service<UiSystem>().raycast({10, 10}), nullptr);
    // No frame runs before the next raycast, so hiding an element must take it out of hit testing
    // at once.
    front->gameObject().SetActive(false);
    EXPECT_EQ(engine->service<UiSystem>().raycast({540, 960})->gameObject().name(), "Back");
}

TEST_F(WidgetTest, ButtonTintsItsGraphicWhilePressed) {
    auto* r = rect(&cv->transform(), "Button", {0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* img = r->gameObject().AddComponent<Image>();
    auto* b = r->gameObject().AddComponent<Button>();
    // The feed only records the event; the frame after it updates the pressed state and the tint.
    InputFeed::pointerDown(540, 960);
    frames(1);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(img->tint, b->pressedColor);
    InputFeed::pointerUp(540, 960);
    frames(1);
    EXPECT_EQ(img->tint, b->normalColor);
    b->interactable = false;
    frames(1);
    EXPECT_EQ(img->tint, b->disabledColor);
}

// The frame's refresh of control states keeps the list of controls under
// active canvases between frames: every change of the tree must reach it.
TEST_F(WidgetTest, ControlsShowTheirStateWhereverTheTreeMovesThem) {
    auto* holder = make("Holder", &cv->transform());
    auto* outside = make("Outside");
    frames(1);  // the list exists before any of the changes below
    auto* r = rect(&holder->transform(), "Button", {0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* img = r->gameObject().AddComponent<Image>();
    auto* b = r->gameObject().AddComponent<Button>();
    b->interactable = false;
    auto* canvas = cv->GetComponent<Canvas>();
    // Copied because the last step destroys the button, while shown still compares with this
    // colour.
    const Color disabled = b->disabledColor;
    // Whether a frame shows the control's state on its graphic.
    auto shown = [&] {
        // Paints the graphic green first, so the disabled colour can only be there afterwards if
        // this frame's refresh reached the control. If it did not, the green stays.
        img->tint = Color(0, 1, 0, 1);
        frames(1);
        return img->tint == disabled;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool shown;
    };
    // The order matters: each step starts from the tree the previous one left, so every removal is
    // followed by the step that undoes it, and destroying the control comes last. The first step
    // changes nothing because the button was itself added after the frame that made the list.
    const Step steps[] = {
        {"added after the list was made", [] {}, true},
        {"under an inactive parent", [&] { holder->SetActive(false); }, false},
        {"its parent active again", [&] { holder->SetActive(true); }, true},
        {"moved out of every canvas", [&] { r->transform().SetParent(&outside->transform()); }, false},
        {"moved back", [&] { r->transform().SetParent(&holder->transform()); }, true},
        {"its canvas disabled", [&] { canvas->setEnabled(false); }, false},
        {"its canvas enabled again", [&] { canvas->setEnabled(true); }, true},
        {"the control destroyed",
         [&] {
             Destroy(b);
             // A frame passes so that the destruction has been carried out before the tint is
             // checked.
             frames(1);
         },
         false},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(shown(), s.shown) << s.what;
    }
}

TEST_F(WidgetTest, DebugOverlayTogglesWithF3) {
    auto& overlay = engine->service<DebugOverlay>();
    DebugOverlay::addLine("bodies", [] { return std::string("7"); });
    EXPECT_FALSE(overlay.visible());
    InputFeed::keyDown(KeyCode::F3);
    frames(1);
    EXPECT_TRUE(overlay.visible());
    // The toggle answers to a key going down, so the key must come up, with a frame of its own,
    // before a second press can count.
    InputFeed::keyUp(KeyCode::F3);
    frames(1);
    InputFeed::keyDown(KeyCode::F3);
    frames(1);
    EXPECT_FALSE(overlay.visible());
    // The overlay is hidden again by now, yet its lines can still be read. An added line is its
    // label, a space and the callback's text, placed after the built-in ones.
    auto lines = overlay.lines();
    EXPECT_NE(lines.front().find("fps"), std::string::npos);
    EXPECT_EQ(lines.back(), "bodies 7");
}

TEST_F(WidgetTest, WidgetsLoadFromContentFields) {
    const TypeInfo* t = TypeRegistry::find("Text");
    // Stops the test here if the type is missing, as the loop below uses the pointer.
    ASSERT_TRUE(t);
    for (const char* f : {"text", "fontSize", "color", "alignment", "bold", "upperCase", "raycastTarget"})
        EXPECT_TRUE(t->findField(f)) << f;
    const TypeInfo* b = TypeRegistry::find("Button");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->findField("onClick"));
    EXPECT_TRUE(b->findField("interactable"));
    for (const char* n : {"Canvas", "RectTransform", "Image", "Slider", "Scrollbar", "Shadow", "Outline"})
        EXPECT_TRUE(TypeRegistry::find(n)) << n;
}

}  // namespace

#include "engine/ui/RectMask2D.h"

namespace {

// The unnamed namespace is reopened in the same source file, so the fixture above is still in
// reach.
TEST_F(WidgetTest, MaskClipsDrawingAndPresses) {
    auto* view = rect(&cv->transform(), "Viewport", {0.5f, 0.5f}, {0, 0}, {400, 400});
    view->gameObject().AddComponent<RectMask2D>();
    // A card half outside the viewport, to the right.
    auto* card = rect(&view->transform(), "Card", {0.5f, 0.5f}, {300, 0}, {300, 300});
    card->gameObject().AddComponent<Image>();
    auto& ui = engine->service<UiSystem>();
    ui.layout();
    // The viewport covers x 340 to 740 and the card 690 to 990. A press at 720 lies in both; one
    // at 840 is the card's own centre but beyond the viewport, so the mask must refuse it.
    EXPECT_TRUE(ui.raycast({540 + 180, 960})) << "inside both";
    EXPECT_FALSE(ui.raycast({540 + 300, 960})) << "on the card but outside the viewport";
}

}  // namespace

#include "engine/content/ContentChecks.h"

namespace {

TEST_F(WidgetTest, BorderedSpritesDrawnSimpleAtAStretchedAspectAreWarnedAbout) {
    struct Case {
        const char* sprite;
        ImageType type;
        Vec2 size;
        bool warns;
    } cases[] = {
        {"Pill", ImageType::Simple, {300, 130}, true},          // the SKIP button before slicing
        {"RoundedPanel", ImageType::Simple, {940, 210}, true},  // the tutorial panel
        {"Pill", ImageType::Sliced, {300, 130}, false},
        {"Pill", ImageType::Simple, {120, 110}, false},  // within the tolerance of its square
        {"Circle", ImageType::Simple, {300, 130}, false},  // no border: stretching is the author's choice
    };
    // A warning takes three things together: a sprite with a border, the Simple type and a
    // stretched shape. 300 by 130 is a ratio of about 2.3 and warns for the Pill, while 120 by
    // 110, about 1.09, does not.
    for (const Case& c : cases) {
        auto* r = rect(&cv->transform(), "Btn", {0.5f, 0.5f}, {0, 0}, c.size);
        auto* im = r->gameObject().AddComponent<Image>();
        im->sprite = Assets::get<Sprite>(c.sprite);
        im->type = c.type;
        EXPECT_EQ(!im->stretchWarning().empty(), c.warns) << c.sprite << " " << c.size.x << "x" << c.size.y;
        if (c.warns) {
            EXPECT_NE(im->stretchWarning().find("Sliced"), std::string::npos) << "the warning names the mend";
        }
        EXPECT_EQ(ContentChecks::report(*cv, "test.json") > 0, c.warns) << "the content check runs the image check";
        // Takes the button off the canvas, so that the next report on the canvas counts only its
        // own case.
        r->gameObject().SetActive(false);
        r->transform().SetParent(nullptr);
    }
}

}  // namespace
