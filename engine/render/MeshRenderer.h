#pragma once
// Draws a mesh with a material at its object's transform.
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    Asset<Mesh> mesh;                // content: "mesh": "Capsule" (primitive) or a file name
    Asset<Material> sharedMaterial;  // content: "material": "Name"; shared with every user
    bool castShadows = true;
    bool receiveShadows = true;

    static void reflect(Reflector<MeshRenderer>& r);

    // This renderer's own copy of its material, made on first use (named
    // "<name> (Instance)"); changes to it show on this renderer only.
    Material& material();
    bool hasPrivateMaterial() const { return privateMaterial_; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    void setMaterial(const Asset<Material>& m) { sharedMaterial = m; privateMaterial_ = false; }
    // The material used for drawing (a default white Lit one when none is set).
    Material& drawMaterial();
    // The mesh used for drawing (skinned renderers return their blended copy).
    virtual Mesh* drawMesh() { return mesh.get(); }

    // World-space bounding box.
    Bounds bounds();

    void OnEnable() override;
    void OnDisable() override;

private:
    bool privateMaterial_ = false;
};

}  // namespace engine
