/*
 * Starts a game from the `catalogue` vector, which feeds both the weapon templates and the weapon
 * menu's cards, so index i means the same weapon in each. A derived test calls startUnlockGame,
 * which builds services, game, menus and reward router and only then starts; changes to
 * `catalogue` must come before that call. openWeapons then gives the live menu, and counter reads
 * a card's ad count from it.
 */
#pragma once
// A game scene with a priced weapon catalogue, a weapon menu and a theme
// menu built in code, a preference file that survives a restart (fresh()),
// and a scripted crash reporter.
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/unlockables/ThemeCardData.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "game/unlockables/WeaponCardTemplate.h"
#include "game/unlockables/WeaponData.h"
#include "game/unlockables/WeaponSelectionMenu.h"
#include "sdk/analytics/ScriptedCrashReporter.h"
#include "tests/game/flow/GameFlowFixture.h"

// The strings are not owned, so they must outlive the entry; literals do.
struct PricedWeapon {
    const char* id;
    const char* unit;
    int price;
};

class UnlockFixture : public GameFlowFixture {
protected:
    // w0 free, w1 three ads, w2 one ad, w3 by level number, w4 not available.
    std::vector<PricedWeapon> catalogue = {
        {"w0", "Coins", 0}, {"w1", "Ads", 3}, {"w2", "Ads", 1}, {"w3", "levelNo", 5}, {"w4", "NotAvailable", 0}};

    // Points the data directory at this fixture's own TempDir, so what a test saves stays apart
    // from other tests and is found again by an engine started later in the same test.
    engine::EngineConfig config() override {
        auto c = withContent(KB_TEST_FIXTURES);
        c.dataDir = dir.str();
        return c;
    }
    void SetUp() override {
        GameFlowFixture::SetUp();
        // The engine's analytics host keeps the reporter; this pointer only borrows it, so it is
        // stale once that engine is gone.
        crashes = &engine->service<AnalyticsHost>().installCrashReporter<ScriptedCrashReporter>();
        Time::setTimeScale(1);
    }

    // The child is named "Fist" but has no ArmController, and no controller is set, so these
    // weapons suit menu and unlock tests rather than attacks.
    SceneObject* pricedWeapon(const PricedWeapon& w) {
        return templ({{"name", std::string("Weapon_") + w.id},
                      {"components",
                       {{{"type", "WeaponData"}, {"weaponID", w.id}, {"priceUnit", w.unit}, {"price", w.price},
                         {"previewObject", "WeaponIcon"}}}},
                      {"children", {{{"name", "Fist"}}}}});
    }
    // Makes one card per catalogue entry, named Card0, Card1 and so on, and lists them in the same
    // order. The card's references are paths from the menu's root, such as "Card2/Lock/Count".
    Json weaponMenuDoc() const {
        Json cards = Json::array(), refs = Json::array();
        for (size_t i = 0; i < catalogue.size(); ++i) {
            std::string n = "Card" + std::to_string(i);
            cards.push_back({{"name", n},
                             {"components",
                              {{{"type", "WeaponCardTemplate"},
                                {"displayImage", n + "/Picture"},
                                {"lockImage", {n + "/Lock"}},
                                {"adText", n + "/Lock/Count"}}}},
                             {"children",
                              {{{"name", "Picture"}, {"components", {{{"type", "Image"}}}}},
                               {{"name", "Lock"},
                                {"children", {{{"name", "Count"}, {"components", {{{"type", "Text"}}}}}}}}}}});
            refs.push_back(n);
        }
        // Added after the cards and left out of refs, so neither is taken for a weapon card.
        cards.push_back({{"name", "Frame"}});
        cards.push_back({{"name", "Showcase"}});
        return {{"name", "WeaponsMenu"},
                {"components",
                 {{{"type", "WeaponSelectionMenu"},
                   {"weapons", refs},
                   {"weaponPosition", "Showcase"},
                   {"currentSelectUI", "Frame"}}}},
                {"children", cards}};
    }
    // The game with the catalogue above, its menus and a main menu; started.
    void startUnlockGame(int levelCount = 3, const RemoteEntries& r = {}) {
        makeRemote(r);
        makeAds();
        // Asks for 0 built-in weapons, so the entries pushed next start at index 0 and line up
        // with the catalogue.
        makeGame(levelCount, 0);
        for (auto& w : catalogue) gm->punchesVariations.push_back(ref(pricedWeapon(w)));
        gm->weaponsMenu = ref(templ(weaponMenuDoc()));
        gm->mainMenu = make("MainMenu");
        gm->alertMessage = ref(templ({{"name", "Alert"}, {"components", {{{"type", "AlertMessage"}}}}}));
        make("Router")->AddComponent<PluginCallbackManager>();
        start();
    }

    // Takes the last menu found and gives null when there is none, so callers should check the
    // result before using it.
    WeaponSelectionMenu* openWeapons() {
        gm->OpenWeaponsMenu();
        frames(1);  // the menu's set-up
        auto menus = FindObjectsOfType<WeaponSelectionMenu>();
        return menus.empty() ? nullptr : menus.back();
    }
    // Expects a valid index and a card whose adText is set, as it is for the cards built above.
    static std::string counter(WeaponSelectionMenu* m, int i) { return m->weapons[size_t(i)]->adText->text; }

    testing_support::TempDir dir;
    ScriptedCrashReporter* crashes = nullptr;
};
