// Opponents dressed from the saved theme's appearance record: which
// record, one material copy per opponent, body proportion, hair colour.
#include <set>

#include "engine/content/Content.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/flow/SavedKeys.h"
#include "game/opponents/RandomMaterialScript.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace {

using Record = RandomMaterialScript::MaterialData;

// Builds an opponent template in code around a RandomMaterialScript, clones it with Instantiate
// and reads back what the clone wears, comparing materials by pointer to tell a shared one from a
// copy. character() loads the objects from JSON, then adds to the records the hair and prop
// references, which need those objects to exist. The records have to be complete before
// Instantiate, because dressing is finished when it returns and no frame is stepped. The saved
// theme preference picks the record, so tests that vary the theme write it first. The last test
// takes its opponents from spawn() instead.
class Dressing : public OpponentFixture {
protected:
    static Asset<Material> material(const std::string& name, const std::string& shader = "Character") {
        auto m = std::make_shared<Material>(shader);
        m->name = name;
        return Asset<Material>{name, m};
    }
    // A body, a sleeve of the same cloth, a hand, a trouser leg, two hidden
    // hairs and two hidden props.
    SceneObject* character(std::vector<Record> records) {
        auto mesh = [](const char* n, const char* type, bool active = true) {
            Json o = {{"name", n}, {"components", {{{"type", type}, {"mesh", "Capsule"}}}}};
            if (!active) o["active"] = false;
            return o;
        };
        Json doc = {{"name", "Character"},
                    {"components", {{{"type", "RandomMaterialScript"}, {"Stickman_base", "Body"}, {"bodyParts", {"Sleeve"}},
                                     {"skinParts", {"Hand"}},
                                     {"legParts", {"Leg"}}}}},
                    {"children",
                     {mesh("Body", "SkinnedMeshRenderer"), mesh("Sleeve", "MeshRenderer"), mesh("Hand", "MeshRenderer"),
                      mesh("Leg", "MeshRenderer"), mesh("Hair0", "MeshRenderer", false),
                      mesh("Hair1", "MeshRenderer", false), mesh("Prop0", "MeshRenderer", false), mesh("Prop1", "MeshRenderer", false)}}};
        // Swaps the Capsule for the torso on the body alone. This relies on Body being the first
        // child and its renderer the first component in the document above.
        doc["children"][0]["components"][0]["mesh"] = "Torso";
        ContentLoader loader(*engine);
        SceneObject* root = loader.buildTemplate(doc, "inline.json");
        for (auto& e : loader.errors()) ADD_FAILURE() << e.text();
        auto* s = root->GetComponent<RandomMaterialScript>();
        for (auto& r : records) {
            // The references point at the template's own children, while the tests look at the
            // clone's Hair0 and Prop0, so they count on Instantiate redirecting them to the clone.
            for (const char* h : {"Hair0", "Hair1"}) r.hair.emplace_back(&root->transform().Find(h)->gameObject());
            for (const char* p : {"Prop0", "Prop1"}) r.otherProps.emplace_back(&root->transform().Find(p)->gameObject());
        }
        s->enemy_Mats = std::move(records);
        return root;
    }
    static Record record(ThemeType t, std::vector<Asset<Material>> mats) {
        Record r;
        r.themeType = t;
        r.materials = std::move(mats);
        return r;
    }
    // Body carries a SkinnedMeshRenderer, so this lookup depends on GetComponent matching a
    // derived type when asked for MeshRenderer.
    static Material* body(SceneObject* o) { return o->transform().Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial.get(); }
    static Material* part(SceneObject* o, const char* name) {
        return o->transform().Find(name)->GetComponent<MeshRenderer>()->sharedMaterial.get();
    }
    static Material* sleeve(SceneObject* o) { return part(o, "Sleeve"); }
};

TEST_F(Dressing, TheSavedThemesRecordDressesAndAThemeWithoutOneGetsTheFirst) {
    auto a = material("Casual"), b = material("Rotten");
    SceneObject* t = character({record(ThemeType::Vanila, {a}), record(ThemeType::Zombie, {b})});
    struct Case {
        ThemeType saved;
        Material* wears;
    };
    // SquidGame has no record here, so it falls back to the first one in the list, the Vanila
    // record with material a; Zombie proves that a match further down the list is found.
    for (Case c : {Case{ThemeType::Zombie, b.get()}, Case{ThemeType::Vanila, a.get()}, Case{ThemeType::SquidGame, a.get()}}) {
        PreferenceStore::SetInt(SavedKeys::Theme, int(c.saved));
        SceneObject* o = Instantiate(*t);
        SCOPED_TRACE(enumName(c.saved));
        // The fallback changes the record used, not the theme remembered: with SquidGame saved,
        // themeData stays SquidGame while the clothes come from the Vanila record.
        EXPECT_EQ(o->GetComponent<RandomMaterialScript>()->themeData, c.saved);
        EXPECT_EQ(body(o), c.wears);
        EXPECT_EQ(sleeve(o), c.wears);
    }
}

TEST_F(Dressing, SpotsGiveEachOpponentItsOwnCopyAndLeaveTheSharedMaterial) {
    auto shirt = material("Shirt");
    Record r = record(ThemeType::Vanila, {shirt});
    r.hasSpots = true;
    r.spotColors = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    SceneObject* t = character({r});
    // Eight different addresses mean eight copies; the earlier opponents are not destroyed in the
    // loop, so an address is not reused.
    std::set<Material*> copies;
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = Instantiate(*t);
        Material* m = body(o);
        ASSERT_NE(m, shirt.get());
        EXPECT_EQ(sleeve(o), m) << "the sleeve wears the same copy";
        Vec4 tiling = m->GetVector("_NoiseTilling");
        EXPECT_TRUE(tiling.x >= 7 && tiling.x <= 10 && tiling.y >= 7 && tiling.y <= 10) << tiling.x << " " << tiling.y;
        Color spot = m->GetColor("_ASEOutlineColor");
        EXPECT_TRUE(spot == r.spotColors[0] || spot == r.spotColors[1]);
        copies.insert(m);
    }
    EXPECT_EQ(copies.size(), 8u);
    EXPECT_EQ(shirt->GetVector("_NoiseTilling"), Vec4(8, 8, 0, 0)) << "the shared material keeps its values";
    EXPECT_EQ(shirt->GetColor("_ASEOutlineColor"), Color(0, 0, 0, 0));
}

TEST_F(Dressing, AMaterialWithoutTheSpotPropertiesWarnsAndDressesAnyway) {
    Record r = record(ThemeType::Vanila, {material("Plain", "Lit")});
    r.hasSpots = true;
    r.spotColors = {Color(1, 0, 0, 1)};
    SceneObject* t = character({r});
    int warnings = 0;
    // Registered after the template is built, so that messages from Instantiate are what gets
    // counted. The lambda holds a reference to a local, so it has to be removed before the test
    // returns.
    Log::onMessage().add(this, [&](const std::string& m, LogKind k) { warnings += k == LogKind::Warning && m == "Material not assigned."; });
    SceneObject* o = Instantiate(*t);
    Log::onMessage().removeAll(this);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(body(o)->shader().name, "Lit");
}

TEST_F(Dressing, BodyProportionIsAllOrNothingAndHairColourGoesOnTheFirstHair) {
    auto hairA = material("HairA", "Lit"), hairB = material("HairB", "Lit");
    Record r = record(ThemeType::Vanila, {material("Shirt")});
    r.randomizeGender = true;
    r.randomHair = true;
    r.randomHairMaterial = true;
    r.hairMaterials = {hairA, hairB};
    r.hasOtherProps = true;
    SceneObject* t = character({r});
    // After 40 opponents the set must hold 0 and 100 and nothing else: a single in-between weight,
    // or one end never drawn, fails the comparison.
    std::set<float> weights;
    int secondHairShown = 0;
    for (int i = 0; i < 40; ++i) {
        SceneObject* o = Instantiate(*t);
        weights.insert(o->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>()->GetBlendShapeWeight(0));
        bool h0 = o->transform().Find("Hair0")->gameObject().activeSelf();
        bool h1 = o->transform().Find("Hair1")->gameObject().activeSelf();
        EXPECT_NE(h0, h1) << "exactly one hair shows";
        secondHairShown += h1;
        // Hair colour is read from Hair0 even in rounds where Hair1 is the visible one, because
        // the recolouring targets the first hair in the list.
        Material* first = o->transform().Find("Hair0")->GetComponent<MeshRenderer>()->sharedMaterial.get();
        EXPECT_TRUE(first == hairA.get() || first == hairB.get()) << "recoloured whichever hair shows";
        int props = o->transform().Find("Prop0")->gameObject().activeSelf() + o->transform().Find("Prop1")->gameObject().activeSelf();
        EXPECT_EQ(props, 1);
    }
    EXPECT_EQ(weights, (std::set<float>{0.f, 100.f}));
    // Without a round that shows Hair1, the loop would never have met a recoloured but hidden
    // Hair0.
    EXPECT_GT(secondHairShown, 0);
}

TEST_F(Dressing, SkinAndTrousersFollowTheRecordAndTheTemplatesStayOtherwise) {
    auto shirt = material("Shirt"), grey = material("GreySkin");
    struct Case {
        const char* name;
        bool skin, legs, spots;
    };
    for (Case c : {Case{"template skin and trousers", false, false, false}, Case{"theme skin", true, false, false},
                   Case{"trousers of the shirt", false, true, false}, Case{"both, spotted copy", true, true, true}}) {
        SCOPED_TRACE(c.name);
        Record r = record(ThemeType::Vanila, {shirt});
        if (c.skin) r.skinMaterial = grey;
        r.legsMatchBody = c.legs;
        r.hasSpots = c.spots;
        // Set in every case, so that hasSpots alone decides whether the body gets a copy.
        r.spotColors = {Color(1, 0, 0, 1)};
        SceneObject* t = character({r});
        Material* templateSkin = part(t, "Hand");
        Material* templateLeg = part(t, "Leg");
        SceneObject* o = Instantiate(*t);
        EXPECT_EQ(part(o, "Hand"), c.skin ? grey.get() : templateSkin);
        // With spots on, body(o) is the private copy, so the trousers must wear that copy and not
        // the shirt it was made from.
        EXPECT_EQ(part(o, "Leg"), c.legs ? body(o) : templateLeg);
        EXPECT_EQ(body(o) != shirt.get(), c.spots);
        EXPECT_EQ(grey->GetColor("_ASEOutlineColor"), Color(0, 0, 0, 0)) << "the shared skin is never spotted";
    }
}

TEST_F(Dressing, ShippedOpponentsOfOneLevelNeverShareABodyMaterial) {
    for (ThemeType theme : {ThemeType::Vanila, ThemeType::Zombie, ThemeType::SquidGame, ThemeType::NotAvailable}) {
        PreferenceStore::SetInt(SavedKeys::Theme, int(theme));
        SCOPED_TRACE(enumName(theme));
        std::set<Material*> seen;
        for (int i = 0; i < 12; ++i) {
            OpponentScript* o = spawn({float(i), 0, 0});
            ASSERT_TRUE(o);
            auto* d = o->GetComponent<RandomMaterialScript>();
            ASSERT_TRUE(d && d->Stickman_base);
            // A set drops duplicates, so two opponents wearing one material would leave fewer than
            // 12 entries. It starts empty for each theme, so sharing is checked within a theme,
            // not across them.
            seen.insert(d->Stickman_base->sharedMaterial.get());
        }
        EXPECT_EQ(seen.size(), 12u);
    }
}

}  // namespace
