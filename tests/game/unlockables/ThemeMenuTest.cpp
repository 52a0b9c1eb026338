// The theme menu: card locks from the level number, texts and alerts of
// locked cards, selection (saved, sky and floor at once, level restarted)
// and the unlock sequence the full theme slider opens.
#include "engine/animation/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "game/unlockables/MenuThemeSlider.h"
#include "shell/ScreenOverlays.h"
#include "tests/game/unlockables/UnlockFixture.h"

namespace {

// Builds a four-card theme menu from a JSON template, puts a small game around it and checks
// locks, selection and the unlock sequence. The card table feeds the template; build() stores the
// level number, starts the game and hands it the template, the skies, the floor material and the
// confetti. Opening the menu, directly or by winning a level with a full slider, creates the
// instance that menu() and card() look up, so card() may be used only while a menu exists. Taps
// are made by calling Select() on a card.
struct Card {
    const char* theme;
    const char* unit;
    int price;
};
// The theme string is at once the node name, the themeType value and the key under which the tests
// find the saved lock state. With the unit levelNo the price is a level number, so Robber opens at
// level 20.
const Card kCards[] = {{"Vanila", "Coins", 0}, {"Zombie", "levelNo", 10}, {"Robber", "levelNo", 20}, {"NotAvailable", "NotAvailable", 0}};
// The same values as d_lockColor and d_unlockColor in the template below; change them together.
const Color kLocked{0.3f, 0.3f, 0.3f, 1}, kUnlocked{1, 0.5f, 0, 1};

class ThemeMenu : public UnlockFixture {
protected:
    // Fields that point at other nodes hold paths from the menu's root, so each card's prefix is
    // "Row/" plus its theme: Zombie's lock is "Row/Zombie/Lock". A renamed node needs its paths
    // changed too.
    Json themeMenuDoc() const {
        Json row = Json::array(), refs = Json::array();
        // The selection frame starts in the row itself; selecting a card moves it under that card,
        // which is how the tests see the selection.
        row.push_back({{"name", "Frame"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}});
        for (const Card& c : kCards) {
            std::string p = std::string("Row/") + c.theme;
            // The animator starts disabled, so finding it enabled later shows that the unlock
            // turned it on. The title carries both an Outline and a Shadow, so colouring just one
            // of them would be noticed.
            row.push_back({{"name", c.theme},
                           {"components",
                            {{{"type", "Animator"}, {"enabled", false}},
                             {{"type", "ThemeCardData"},
                              {"themeType", c.theme},
                              {"priceUnit", c.unit},
                              {"price", c.price},
                              {"displayImage", p + "/Picture"},
                              {"d_lockColor", {0.3, 0.3, 0.3, 1}},
                              {"d_unlockColor", {1, 0.5, 0, 1}},
                              {"displayTitle", p + "/Title"},
                              {"o_lockColor", {0.2, 0.2, 0.2, 1}},
                              {"o_unlockColor", {0, 0, 0, 1}},
                              {"conditionText", p + "/Condition"},
                              {"lockImage", {p + "/Lock"}}}}},
                           {"children",
                            {{{"name", "Picture"},
                              {"components", {{{"type", "RectTransform"}, {"sizeDelta", {360, 420}}}, {{"type", "Image"}, {"sprite", "RoundedPanel"}}}}},
                             {{"name", "Title"}, {"components", {{{"type", "Text"}}, {{"type", "Outline"}}, {{"type", "Shadow"}}}}},
                             {{"name", "Condition"}, {"components", {{{"type", "Text"}}}}},
                             {{"name", "Lock"}}}}});
            // The menu's theme list keeps the order of kCards, on which the scroll position of a
            // card depends.
            refs.push_back(p);
        }
        return {{"name", "ThemeMenu"},
                {"components", {{{"type", "ThemeSelectionMenu"}, {"themes", refs}, {"currentSelectUI", "Row/Frame"}, {"scrollbar", "Bar"}}}},
                {"children", {{{"name", "Row"}, {"children", row}}, {{"name", "Bar"}, {"components", {{{"type", "Scrollbar"}}}}}}}};
    }
    void build(int level) {
        // Level 1 is left unsaved, as on a first launch. A higher level is stored before the game
        // starts, so that whatever reads it during the start already finds it.
        if (level > 1) PreferenceStore::SetInt(SavedKeys::levleNo_UI, level);
        startUnlockGame(3, {true, true, 100, 100});
        gm->themeMenu = ref(templ(themeMenuDoc()));
        gm->ground->AddComponent<MeshRenderer>();
        // Points into the renderer added just above, so the renderer has to come first and stay on
        // the ground object.
        gm->floorMat = &gm->ground->GetComponent<MeshRenderer>()->material();
        // Robber gets no sky or floor colour here; a test that selects it would need an entry
        // added.
        for (auto [t, name] : {std::pair{ThemeType::Vanila, "SkyDay"}, {ThemeType::Zombie, "SkyToxic"}}) {
            GameManager::SkyboxData d;
            d.themeType = t;
            d.skyBoxMaterial = Asset<Material>{name, std::make_shared<Material>("Skybox")};
            // The test recognises the sky by the material's own name, which is set here besides
            // the asset's name.
            d.skyBoxMaterial->name = name;
            d.floorColor = t == ThemeType::Zombie ? Color(0.3f, 0.4f, 0.1f, 1) : Color(0.2f, 0.7f, 0.2f, 1);
            gm->skyboxes.push_back(d);
        }
        gm->confetti = make("Confetti");
        // Hidden at first, so that seeing it active later is the work of the unlock sequence.
        gm->confetti->SetActive(false);
    }
    ThemeSelectionMenu* menu() {
        return gm->_thmemeMenu ? gm->_thmemeMenu->GetComponent<ThemeSelectionMenu>() : nullptr;
    }
    ThemeCardData* card(ThemeType t) { return menu()->GetThemeCard(t); }
    std::string lastAlert() {
        int n = gm->canvas->childCount();
        // Goes from the last child back, so when an earlier alert is still on the canvas the later
        // one in child order answers.
        for (int i = n - 1; i >= 0; --i)
            if (auto* a = gm->canvas->GetChild(i)->gameObject().GetComponent<AlertMessage>()) return a->messageText;
        return "";
    }
};

TEST_F(ThemeMenu, FirstOpeningWritesEveryCardsLockState) {
    build(1);
    gm->OpenThemeMenu();
    ASSERT_TRUE(menu());
    EXPECT_FALSE(gm->currentPunch);
    EXPECT_FALSE(gm->mainMenu->activeSelf());
    // The fallback of -1 tells a card whose state was never written from one written as locked,
    // which is 0.
    EXPECT_EQ(saved("Vanila", -1), 1);
    EXPECT_EQ(saved("Zombie", -1), 0);
    EXPECT_EQ(saved("Robber", -1), 0);
    // A price of 0 does not open this card: its unit NotAvailable keeps it locked, while Vanila at
    // the same price in Coins is open.
    EXPECT_EQ(saved("NotAvailable", -1), 0);
    EXPECT_FALSE(card(ThemeType::Vanila)->IsLocked());
    EXPECT_TRUE(card(ThemeType::Zombie)->IsLocked());
    // The text comes from unit and price: levelNo with 10 gives "Level 10".
    EXPECT_EQ(card(ThemeType::Zombie)->conditionText->text, "Level 10");
    EXPECT_EQ(card(ThemeType::NotAvailable)->conditionText->text, "Coming Soon");
    EXPECT_EQ(card(ThemeType::Zombie)->displayImage->color, kLocked);
    EXPECT_EQ(card(ThemeType::Vanila)->displayImage->color, kUnlocked);
    // Every shadow-type effect of a locked title, the outline included.
    for (Shadow* s : card(ThemeType::Zombie)->displayTitle->GetComponents<Shadow>())
        EXPECT_EQ(s->effectColor, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_TRUE(card(ThemeType::Zombie)->lockImage[0]->activeSelf());
    // The saved theme is selected: the frame on its card, first child.
    EXPECT_EQ(menu()->currentSelectUI->transform().parent(), &card(ThemeType::Vanila)->transform());
    EXPECT_EQ(menu()->currentSelectUI->transform().GetSiblingIndex(), 0);
}

TEST_F(ThemeMenu, ALevelPricedCardUnlocksExactlyAtItsLevel) {
    struct Case {
        int level;
        bool locked;
    };
    // One level short, exactly on the price of 20, and well past it.
    for (Case c : {Case{19, true}, Case{20, false}, Case{35, false}}) {
        // Each case needs its own start, or the lock state saved by the one before could answer
        // for it.
        fresh();
        build(c.level);
        SCOPED_TRACE(c.level);
        gm->OpenThemeMenu();
        EXPECT_EQ(card(ThemeType::Robber)->IsLocked(), c.locked);
        EXPECT_EQ(saved("Robber", -1), c.locked ? 0 : 1);
        // The condition text stays the same whether the card is locked or open.
        EXPECT_EQ(card(ThemeType::Robber)->conditionText->text, "Level 20");
    }
}

TEST_F(ThemeMenu, TappingALockedCardOnlyShowsAnAlert) {
    build(19);
    gm->OpenThemeMenu();
    card(ThemeType::Robber)->Select();
    EXPECT_EQ(lastAlert(), "UNLOCK AT LEVEL 20");
    card(ThemeType::NotAvailable)->Select();
    EXPECT_EQ(lastAlert(), "COMINGSOON");
    EXPECT_EQ(saved(SavedKeys::Theme, -1), int(ThemeType::Vanila)) << "only the opening's own selection was saved";
    EXPECT_TRUE(menu());
}

TEST_F(ThemeMenu, SelectingAThemeSavesItChangesSkyAndFloorAndRestartsTheLevel) {
    build(12);
    // Kept only as an address to compare with the new level's object, never read through.
    Object* before = &gm->currentLevel->gameObject();
    gm->OpenThemeMenu();
    card(ThemeType::Zombie)->Select();
    EXPECT_EQ(saved(SavedKeys::Theme, -1), int(ThemeType::Zombie));
    EXPECT_EQ(RenderSettings::skybox()->name, "SkyToxic");
    EXPECT_EQ(gm->floorMat->GetColor("_Color"), Color(0.3f, 0.4f, 0.1f, 1));
    // No frame has run since the tap, so the save, the sky and the floor must change within
    // Select() itself. The closing of the menu and the new level are checked after one frame.
    frames(1);
    EXPECT_FALSE(gm->_thmemeMenu);
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_NE(&gm->currentLevel->gameObject(), before) << "the level is created again";
    EXPECT_TRUE(gm->currentPunch);
    EXPECT_TRUE(gm->mainMenu->activeSelf());
    // The menu opens on the saved theme, scrolled to it (card 1 of 4).
    gm->OpenThemeMenu();
    EXPECT_EQ(menu()->currentSelectUI->transform().parent(), &card(ThemeType::Zombie)->transform());
    // The position is the card's index over the last index: 1 / (4 - 1).
    EXPECT_FLOAT_EQ(menu()->scrollbar->value(), 1.f / 3.f);
}

TEST_F(ThemeMenu, AFullSliderPlaysTheUnlockSequenceOfTheThemeReached) {
    build(9);
    SceneObject* o = make("ThemeSlider");
    auto* s = o->AddComponent<MenuThemeSlider>();
    s->slider = o->AddComponent<Slider>();
    for (auto [t, at] : {std::pair{ThemeType::Vanila, 0}, {ThemeType::Zombie, 10}, {ThemeType::Robber, 20}}) {
        MenuThemeSlider::SliderData d;
        d.themeType = t;
        d.unlockCondition = at;
        s->themeData.push_back(d);
    }
    gm->themeSlider = s;
    // The slider is added after build() has started the game, so its range is set up by hand, once
    // its entries are in place. Level 9 falls in the range 0 to 10.
    s->SetUpSlider(false);
    clearRequests();
    // The win takes the level from 9 to 10, which meets both the slider's entry for Zombie and the
    // price on its card.
    winLevel();  // level number 10 reached; the menu opens 1 s after the end
    ASSERT_TRUE(menu());
    EXPECT_TRUE(ScreenOverlays::of(*engine).has(ScreenOverlays::kThemeUnlock)) << "no interstitial opens over it";
    ThemeCardData* z = card(ThemeType::Zombie);
    EXPECT_FALSE(z->IsLocked());
    EXPECT_TRUE(z->GetComponent<Animator>()->enabled()) << "the unlock animation plays";
    EXPECT_EQ(menu()->currentSelectUI->transform().parent(), &z->transform());
    // An ordinary opening saves the selected theme, this one must not, though the frame already
    // sits on Zombie's card.
    EXPECT_FALSE(PreferenceStore::HasKey(SavedKeys::Theme)) << "the player selects it by tapping";
    seconds(1.6);
    EXPECT_TRUE(gm->confetti->activeSelf());
    z->Select();
    frames(1);
    EXPECT_FALSE(gm->confetti->activeSelf());
    // Holds whether the menu is already gone or still there: the overlay mark must match the
    // menu's existence.
    EXPECT_EQ(ScreenOverlays::of(*engine).has(ScreenOverlays::kThemeUnlock), menu() != nullptr) << "held while it shows";
    EXPECT_EQ(saved(SavedKeys::Theme, -1), int(ThemeType::Zombie));
    // The bar has moved on to the next entry, running from Zombie's 10 to Robber's 20.
    EXPECT_FLOAT_EQ(s->slider->minValue(), 10.f);
    EXPECT_FLOAT_EQ(s->slider->maxValue(), 20.f);
}

}  // namespace
