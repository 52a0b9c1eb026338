#pragma once
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/ThemeType.h"

namespace engine {
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

// Dresses an opponent at its creation from the appearance record of the
// saved theme: a random body material, body proportion, hair, hair colour,
// extra prop and spot colour, so opponents of one template differ.
class RandomMaterialScript : public Component {
public:
    // One theme's wardrobe. Hair and prop objects stay hidden in the
    // character template; only the drawn one is shown.
    struct MaterialData {
        static void reflect(Reflector<MaterialData>& r);
        ThemeType themeType = ThemeType::Vanila;
        bool randomizeGender = false;
        float bodyProportion = 0;  // weight 0..100 of the body mesh's blend shape 0
        std::vector<Asset<Material>> materials;
        bool randomHair = false;
        std::vector<Ref<SceneObject>> hair;
        bool randomHairMaterial = false;
        std::vector<Asset<Material>> hairMaterials;
        bool hasOtherProps = false;
        std::vector<Ref<SceneObject>> otherProps;
        bool hasSpots = false;
        std::string spotName = "_ASEOutlineColor";
        std::vector<Color> spotColors;
        // Face and hands of this theme's people (a zombie's grey-green);
        // none keeps the template's skin. Shared, no random draw.
        Asset<Material> skinMaterial;
        // Trousers of the body's cloth too: a tracksuit, a jumpsuit, a stick figure.
        bool legsMatchBody = false;

        // The renderers that wear the body material: the body mesh, then
        // the limbs of the same cloth.
        void SetupCharacter(SkinnedMeshRenderer* skinnedMesh, const std::vector<Ref<MeshRenderer>>& sameCloth = {});
        void ChangeMaterialValues(Material& material) const;
        void ChangeSpotColor(Material& material, const std::string& varName) const;
    };

    static void reflect(Reflector<RandomMaterialScript>& r);

    std::vector<MaterialData> enemy_Mats;  // one per theme; the first is the fallback
    Ref<SkinnedMeshRenderer> Stickman_base;
    // Limb meshes cut from the same cloth as the body (sleeves, chest):
    // they wear whatever material the body gets.
    std::vector<Ref<MeshRenderer>> bodyParts;
    // Bare-skin meshes (head, forearms, hands): they wear the record's skinMaterial.
    std::vector<Ref<MeshRenderer>> skinParts;
    // Trouser meshes: the body's cloth when the record's legsMatchBody is set.
    std::vector<Ref<MeshRenderer>> legParts;
    ThemeType themeData = ThemeType::Vanila;

    void Awake() override;
    MaterialData* GetMaterial(ThemeType type);
};
