/*
 * Dresses one opponent in a single pass. Awake reads the saved theme, looks up its record and
 * hands that record the body mesh plus the limbs of the same cloth; the record makes the random
 * draws and writes the results straight to renderers and scene objects. Spots need a second pass
 * over the same renderers, because the drawn material has to be cloned before its values may
 * change. Skin comes last and involves no draw.
 */
#include "game/opponents/RandomMaterialScript.h"

#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/flow/SavedKeys.h"

void RandomMaterialScript::MaterialData::reflect(Reflector<MaterialData>& r) {
    r.field("themeType", &MaterialData::themeType)
        .field("randomizeGender", &MaterialData::randomizeGender)
        .field("bodyProportion", &MaterialData::bodyProportion)
        .field("materials", &MaterialData::materials)
        .field("randomHair", &MaterialData::randomHair)
        .field("hair", &MaterialData::hair)
        .field("randomHairMaterial", &MaterialData::randomHairMaterial)
        .field("hairMaterials", &MaterialData::hairMaterials)
        .field("hasOtherProps", &MaterialData::hasOtherProps)
        .field("otherProps", &MaterialData::otherProps)
        .field("hasSpots", &MaterialData::hasSpots)
        .field("spotName", &MaterialData::spotName)
        .field("spotColors", &MaterialData::spotColors)
        .field("skinMaterial", &MaterialData::skinMaterial)
        .field("legsMatchBody", &MaterialData::legsMatchBody);
}

void RandomMaterialScript::reflect(Reflector<RandomMaterialScript>& r) {
    r.field("enemy_Mats", &RandomMaterialScript::enemy_Mats)
        .field("Stickman_base", &RandomMaterialScript::Stickman_base)
        .field("bodyParts", &RandomMaterialScript::bodyParts)
        .field("skinParts", &RandomMaterialScript::skinParts)
        .field("legParts", &RandomMaterialScript::legParts)
        .field("themeData", &RandomMaterialScript::themeData);
}

void RandomMaterialScript::Awake() {
    // Overwrites whatever theme the field held before, so only the saved setting decides; 0 is the
    // default when nothing is saved.
    themeData = static_cast<ThemeType>(PreferenceStore::GetInt(SavedKeys::Theme, 0));
    MaterialData* d = GetMaterial(themeData);
    if (!d) {
        Log::errorf("{}: no appearance records", path());
        return;
    }
    // A copy, so that adding the legs for this record leaves the bodyParts field as it was.
    std::vector<Ref<MeshRenderer>> cloth = bodyParts;
    if (d->legsMatchBody) cloth.insert(cloth.end(), legParts.begin(), legParts.end());
    d->SetupCharacter(Stickman_base.get(), cloth);
    if (d->skinMaterial)
        for (auto& r : skinParts)
            if (r) r->setMaterial(d->skinMaterial);
}

// The first record with the theme wins when there are duplicates. Null comes back only for an
// empty list. The pointer leads into enemy_Mats, so it must not be kept across a change to that
// vector.
RandomMaterialScript::MaterialData* RandomMaterialScript::GetMaterial(ThemeType type) {
    for (auto& m : enemy_Mats)
        if (m.themeType == type) return &m;
    return enemy_Mats.empty() ? nullptr : &enemy_Mats.front();
}

namespace {
// Picks a random index into v, relying on the integer Range leaving out its upper bound: three
// elements give 0, 1 or 2. The callers use the index unchecked, so each of them tests for an empty
// vector first.
template <class T>
size_t draw(const std::vector<T>& v) {
    return size_t(Random::Range(0, int(v.size())));
}
}  // namespace

void RandomMaterialScript::MaterialData::SetupCharacter(SkinnedMeshRenderer* skinnedMesh,
                                                        const std::vector<Ref<MeshRenderer>>& sameCloth) {
    if (!skinnedMesh) {
        Log::error("SetupCharacter: no body mesh");
        return;
    }
    if (materials.empty()) {
        Log::errorf("{}: appearance of {} has no body materials", skinnedMesh->path(), enumName(themeType));
        return;
    }
    // One draw serves the body and its limbs, which keeps sleeves and chest from differing in
    // cloth. Limbs whose reference is empty are skipped.
    auto wear = [&](const Asset<Material>& m) {
        skinnedMesh->setMaterial(m);
        for (auto& r : sameCloth)
            if (r) r->setMaterial(m);
    };
    // The index is kept because the spots step below must clone the very material drawn here.
    size_t a = draw(materials);
    wear(materials[a]);
    if (randomizeGender) {
        int r = Random::Range(0, 100);
        // With r from 0 to 99, the values 0 to 50 give full weight: 51 chances in 100 against 49
        // for zero. The result replaces the record's own bodyProportion.
        bodyProportion = r <= 50 ? 100.f : 0.f;
    }
    skinnedMesh->SetBlendShapeWeight(0, bodyProportion);
    // Only switches the drawn object on and hides none of the others, so it depends on all of them
    // starting hidden. An empty entry is a valid draw and shows no hair.
    if (randomHair && !hair.empty())
        if (SceneObject* h = hair[draw(hair)].get()) h->SetActive(true);
    if (randomHairMaterial && !hairMaterials.empty() && !hair.empty())
        if (SceneObject* first = hair.front().get())
            if (auto* r = first->GetComponent<MeshRenderer>()) r->setMaterial(hairMaterials[draw(hairMaterials)]);
    // Works like the hair draw: an empty entry means no prop is shown.
    if (hasOtherProps && !otherProps.empty())
        if (SceneObject* p = otherProps[draw(otherProps)].get()) p->SetActive(true);
    if (hasSpots && materials[a]) {
        // This opponent's own copy: the shared body material stays as it is.
        std::shared_ptr<Material> copy = materials[a]->clone();
        copy->name = materials[a]->name + " (Instance)";
        // The asset is built round the same pointer as copy, so the two calls below edit the
        // material just put on, not the shared one.
        wear(Asset<Material>{copy->name, copy});
        ChangeMaterialValues(*copy);
        ChangeSpotColor(*copy, spotName);
    }
}

void RandomMaterialScript::MaterialData::ChangeMaterialValues(Material& material) const {
    if (!material.HasProperty("_NoiseTilling")) {
        Log::warning("Material not assigned.");
        return;
    }
    // Two separate draws, so the noise can also be stretched: 10 by 7 repeats it about 1.4 times
    // as often along one axis as along the other.
    float u = Random::Range(7.f, 10.f);
    float v = Random::Range(7.f, 10.f);
    material.SetVector("_NoiseTilling", Vec4(u, v, 0, 0));
}

void RandomMaterialScript::MaterialData::ChangeSpotColor(Material& material, const std::string& varName) const {
    // The empty list has to be caught here, before draw is asked for an index into it.
    if (!material.HasProperty(varName) || spotColors.empty()) {
        Log::warning("Material not assigned.");
        return;
    }
    material.SetColor(varName, spotColors[draw(spotColors)]);
}
