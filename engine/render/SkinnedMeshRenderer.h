#pragma once
// A mesh renderer whose mesh carries blend shapes. The weights (0..100) live
// in the SkinnedMesh component on the same object (engine/animation, written
// by clips and game code); this renderer mixes them into a copy of the mesh
// on the CPU when they change (body meshes are a few hundred vertices).
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMesh;

class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void reflect(Reflector<SkinnedMeshRenderer>& r);

    // Forward to the SkinnedMesh on this object (added when missing).
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    int blendShapeCount() const;

    Mesh* drawMesh() override;
    void Awake() override;

private:
    SkinnedMesh& weights();
    std::shared_ptr<Mesh> baked_;
    const Mesh* bakedFrom_ = nullptr;
    uint64_t bakedVersion_ = 0;
    std::vector<float> bakedWeights_;
};

}  // namespace engine
