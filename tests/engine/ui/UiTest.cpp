/*
 * Checks UI layout, pointer presses, sliders, text and the amount of layout work done per frame.
 * The tests build small trees of rectangles under a Canvas, change a field, the screen size or the
 * input, and then read back screen rectangles, click counts or layout counters. Canvas units
 * become pixels through the canvas scale factor, which is 1 at 1080 by 1920 and 0.5 at half that
 * size. Some results are read at once after a setter or a direct layout call, others only after a
 * frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Counts the calls a button binding makes by name.
class ClickCounter : public Component {
public:
    int clicks = 0;
    int lastArg = 0;
    // AddCall finds its target by these strings, so a binding has to spell "Count" or "CountBy"
    // exactly as registered here.
    static void reflect(Reflector<ClickCounter>& r) {
        r.method("Count", &ClickCounter::Count).method("CountBy", &ClickCounter::CountBy);
    }
    void Count() { ++clicks; }
    void CountBy(int n) {
        // Adding the argument instead of 1 lets a single total show which of the two bindings ran.
        clicks += n;
        lastArg = n;
    }
};

class UiTest : public testing_support::EngineFixture {
protected:
    SceneObject* canvas() {
        auto* c = make("Canvas");
        c->AddComponent<Canvas>();
        return c;
    }
    // Anchors are fractions of the parent, and sizeDelta is added to the span between them: with
    // equal anchors it is the plain size, with anchors 0 to 1 it is the difference from the
    // parent's size. applyTree comes after the fields are filled in, because it places the
    // rectangle from them.
    RectTransform* rect(SceneObject* parent, const std::string& name, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                        Vec2 pivot = {0.5f, 0.5f}) {
        auto* o = make(name, &parent->transform());
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        r->applyTree();
        return r;
    }
};

TEST_F(UiTest, LayoutFollowsTheScreenAtTwoSizes) {
    struct Case {
        int w, h;
        float scale;
    };
    for (Case c : {Case{1080, 1920, 1.f}, Case{540, 960, 0.5f}}) {
        Screen::set(c.w, c.h);
        auto* cv = canvas();
        // A 600x200 bar anchored to the top centre, 100 units below the edge.
        auto* bar = rect(cv, "Bar", {0.5f, 1}, {0.5f, 1}, {0, -100}, {600, 200}, {0.5f, 1});
        // A stretched child with 20-unit margins.
        auto* fill = rect(&bar->gameObject(), "Fill", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
        // Runs layout directly, without a frame. At 540 by 960 the scale is 0.5, so the bar starts
        // at 270 - 150 = 120, is 300 wide and has its top at 960 - 50 = 910; the fill inside
        // starts at 130 and is 280 wide.
        engine->service<UiSystem>().layout();
        EXPECT_NEAR(cv->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-4f);
        // The four parts are left, bottom, width and height, with y growing upwards, so y + w is
        // the top edge.
        Vec4 r = bar->screenRect();
        EXPECT_NEAR(r.x, c.w / 2.f - 300 * c.scale, 0.01f) << c.w;
        EXPECT_NEAR(r.y + r.w, c.h - 100 * c.scale, 0.01f);
        EXPECT_NEAR(r.z, 600 * c.scale, 0.01f);
        Vec4 f = fill->screenRect();
        EXPECT_NEAR(f.x, r.x + 20 * c.scale, 0.01f);
        EXPECT_NEAR(f.z, 560 * c.scale, 0.01f);
        // World position is the pivot in screen pixels.
        Vec3 p = fill->transform().position();
        EXPECT_NEAR(p.x, c.w / 2.f, 0.01f);
        EXPECT_NEAR(p.y, r.y + r.w / 2, 0.01f);
        // Takes this canvas away before the next size builds its own.
        Destroy(cv);
        frames(1);
    }
}

// Layout skips hidden subtrees; one shown again is placed for the sizes of now.
TEST_F(UiTest, AHiddenPanelIsPlacedWhenShownAgain) {
    Screen::set(1080, 1920);
    auto* cv = canvas();
    auto* panel = rect(cv, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* corner = rect(&panel->gameObject(), "Corner", {1, 1}, {1, 1}, {-50, -50}, {100, 100});
    panel->gameObject().SetActive(false);
    // The size changes while the panel is hidden, so the corner still has its place from the
    // larger screen. Once shown it must move to 540 - 25 = 515 and 960 - 25 = 935.
    Screen::set(540, 960);
    frames(1);
    panel->gameObject().SetActive(true);
    frames(1);
    EXPECT_NEAR(corner->transform().position().x, 540 - 50 * 0.5f, 0.01f);
    EXPECT_NEAR(corner->transform().position().y, 960 - 50 * 0.5f, 0.01f);
}

TEST_F(UiTest, MovingTheTransformMovesTheRectangle) {
    Screen::set(1080, 1920);
    auto* cv = canvas();
    auto* marker = rect(cv, "Marker", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // A position set on the transform must be taken over into anchoredPosition by the next frame,
    // not overwritten from the old value. The anchor is the screen centre at x = 540, so x = 100
    // reads back as -440.
    marker->transform().setPosition({100, 300, 0});
    frames(1);
    EXPECT_NEAR(marker->transform().position().x, 100, 0.01f);
    EXPECT_NEAR(marker->transform().position().y, 300, 0.01f);
    EXPECT_NEAR(marker->anchoredPosition.x, 100 - 540, 0.01f);
}

TEST_F(UiTest, ButtonPressCallsBindingsAndMarksPointerOverUI) {
    Screen::set(1080, 1920);
    auto* cv = canvas();
    auto* target = make("Target");
    auto* counter = target->AddComponent<ClickCounter>();
    auto* br = rect(cv, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    br->gameObject().AddComponent<Image>();
    auto* button = br->gameObject().AddComponent<Button>();
    button->onClick.AddCall(counter, "Count");
    button->onClick.AddCall(counter, "CountBy", Arg::ofInt(10));

    bool overAtPress = false;
    ScriptedInput s(*engine);
    // The flag is sampled one frame after the press, while the pointer is still down. The release
    // on the same button completes the click, which runs both bindings: 1 from Count and 10 from
    // CountBy make 11.
    s.press(540, 960).waitFrames(1).call([&] { overAtPress = EventSystem::IsPointerOverUI(); }).wait(0.1).release(540, 960);
    frames(20);
    EXPECT_TRUE(overAtPress);
    EXPECT_EQ(counter->clicks, 11);
    EXPECT_EQ(counter->lastArg, 10);

    // A press that leaves the button before release does not click; a press
    // outside is not over the UI.
    ScriptedInput s2(*engine);
    // The button covers x 340 to 740 and y 860 to 1060, so both (100, 100) and (100, 1800) lie
    // outside it. The last press is left held for the pointer check below.
    s2.press(540, 960).wait(0.1).moveTo(100, 100).release(100, 100).wait(0.1).press(100, 1800);
    frames(30);
    EXPECT_EQ(counter->clicks, 11);
    EXPECT_FALSE(EventSystem::IsPointerOverUI());

    button->interactable = false;
    ScriptedInput s3(*engine);
    // Lets go of the press still held from the script before, so that the tap starts as a fresh
    // press.
    s3.release(100, 1800).wait(0.1).tap(540, 960);
    frames(30);
    EXPECT_EQ(counter->clicks, 11) << "not interactable";
}

TEST_F(UiTest, SliderKeepsItsValueInRangeAndFillsToIt) {
    auto* cv = canvas();
    auto* bar = rect(cv, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 60});
    auto* fill = rect(&bar->gameObject(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* slider = bar->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->setMaxValue(10);
    slider->setMinValue(0);
    slider->setValue(1);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // (1 - 0) / (10 - 0) of the 800-unit bar is 80.
    EXPECT_NEAR(fill->screenRect().z, 80, 0.01f);
    slider->setValue(14);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // Between these two calls the range is 10 to 10. The value 10 fits that range and the final 10
    // to 20, so it survives both steps and ends at the bottom, which is 0 when normalized.
    slider->setMinValue(10);
    slider->setMaxValue(20);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_NEAR(slider->normalizedValue(), 0, 1e-6f);
    slider->setValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST_F(UiTest, TextUpperCaseAndWrap) {
    auto* cv = canvas();
    auto* r = rect(cv, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400});
    auto* t = r->gameObject().AddComponent<Text>();
    t->text = "unlock at level 20";
    t->upperCase = true;
    EXPECT_EQ(t->displayedText(), "UNLOCK AT LEVEL 20");
    t->fontSize = 40;
    Vec2 one = t->preferredSize();
    ASSERT_GT(one.x, 300) << "one line is wider than the box";
    std::vector<Graphic::Quad> quads;
    t->populate(quads);
    // 6 + 2 + 5 + 2 characters make 15; the three spaces give no quad.
    EXPECT_EQ(quads.size(), 15u) << "one quad per visible glyph";
    // Starting beyond any real coordinate makes the first quad set both limits.
    float lowest = 1e9f, highest = -1e9f;
    for (auto& q : quads) {
        lowest = std::min(lowest, q.p[0].y);
        highest = std::max(highest, q.p[2].y);
        EXPECT_LE(q.p[1].x, r->screenRect().x + 300 + 1) << "wrapped inside the box";
    }
    EXPECT_GT(highest - lowest, 1.5f * 40) << "two lines or more";
}

// Layout runs only for what changed: each change below places rectangles
// again on the next frame (and only then), and what it places matches a
// full layout of every canvas; an idle frame places nothing.
TEST_F(UiTest, OnlyAChangeLaysOutAgain) {
    Screen::set(1080, 1920);
    engine->setRenderEnabled(true);  // texts lay out their glyphs when drawn
    auto* cv = canvas();
    auto* panel = rect(cv, "Panel", {0, 0}, {1, 1}, {0, 0}, {-100, -100});
    auto* corner = rect(&panel->gameObject(), "Corner", {1, 1}, {1, 1}, {-50, -50}, {100, 100});
    auto* label = rect(&panel->gameObject(), "Label", {0, 0}, {1, 0}, {0, 80}, {0, 120});
    Text* text = label->gameObject().AddComponent<Text>();
    text->text = "Level: 1";
    auto* other = rect(cv, "Other", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 200});
    auto* view = rect(cv, "View", {0.5f, 0}, {0.5f, 0}, {0, 300}, {600, 200});
    auto* row = rect(&view->gameObject(), "Row", {0, 0.5f}, {0, 0.5f}, {0, 0}, {1800, 200});
    auto* bar = rect(cv, "Bar", {0.5f, 0}, {0.5f, 0}, {0, 100}, {600, 40});
    auto* scroll = bar->gameObject().AddComponent<Scrollbar>();
    scroll->content = row;
    scroll->setValue(0);
    UiSystem& ui = engine->service<UiSystem>();
    std::vector<RectTransform*> all{panel, corner, label, other, view, row, bar};
    // Captures the list by reference, so the "Dot" rectangle that a later case adds is compared
    // from then on too.
    auto rects = [&] {
        std::vector<Vec4> v;
        for (RectTransform* r : all) v.push_back(r->screenRect());
        return v;
    };
    struct Case {
        const char* what;
        bool placesRects, laysOutText;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"size", true, true,
         [&] {
             // The label stretches across the panel, so its width falls from 980 to 780 and its
             // text has to be laid out again. The anchor change in the next case touches only the
             // corner, which holds no text.
             panel->sizeDelta = {-300, -300};
         }},
        {"anchors", true, false,
         [&] {
             corner->anchorMin = corner->anchorMax = {0, 1};
         }},
        {"pivot", true, false,
         [&] {
             other->pivot = {0, 0};
         }},
        {"position", true, false, [&] { other->anchoredPosition.y = -200; }},
        {"transform moved by hand", true, false,
         [&] {
             corner->transform().setPosition({200, 200, 0});
         }},
        {"shown again", true, true,
         [&] {
             panel->gameObject().SetActive(false);
             frames(1);
             // Resizing while hidden leaves the label with an outdated width, so showing the panel
             // has to redo both the rectangles and the glyphs.
             Screen::set(900, 1600);
             frames(1);
             panel->gameObject().SetActive(true);
         }},
        {"screen size", true, true, [&] { Screen::set(1080, 2340); }},
        {"canvas scaling", true, true, [&] { cv->GetComponent<Canvas>()->matchWidthOrHeight = 1; }},
        {"new child", true, false,
         [&] {
             all.push_back(rect(&corner->gameObject(), "Dot", {0, 0}, {0, 0}, {10, 10}, {20, 20}));
         }},
        {"moved to another parent", true, false, [&] { corner->transform().SetParent(&other->transform(), false); }},
        {"scroll offset", true, false, [&] { scroll->setValue(0.75f); }},
        {"text", false, true, [&] { text->text = "Level: 2"; }},
    };
    // Lets the first layout settle; otherwise its work would be counted in the first idle frame.
    frames(2);
    for (const Case& c : cases) {
        // The cases run in order on one tree and their changes add up. This idle frame shows that
        // the case before has fully settled, so work counted later belongs to the current change.
        // Fresh counts are taken on each pass, so the layoutAll call at the end does not disturb
        // the next one.
        UiSystem::LayoutCounts idle = ui.layoutCounts();
        frames(1);
        EXPECT_EQ(ui.layoutCounts().placements, idle.placements) << "idle frame before: " << c.what;
        EXPECT_EQ(ui.layoutCounts().textLayouts, idle.textLayouts) << "idle frame before: " << c.what;
        UiSystem::LayoutCounts before = ui.layoutCounts();
        c.change();
        frames(1);
        // Comparing growth with the flag fails in both directions: when needed work is skipped and
        // when needless work is done.
        EXPECT_EQ(ui.layoutCounts().placements > before.placements, c.placesRects) << c.what;
        EXPECT_EQ(ui.layoutCounts().textLayouts > before.textLayouts, c.laysOutText) << c.what;
        // Must be read before layoutAll, which places everything again and would hide a rectangle
        // that the frame had missed.
        std::vector<Vec4> incremental = rects();
        ui.layoutAll();
        EXPECT_EQ(rects(), incremental) << c.what << ": the same as a full layout";
    }
}

}  // namespace
