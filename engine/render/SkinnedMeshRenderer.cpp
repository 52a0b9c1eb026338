/*
 * Blends shape weights into vertices on the CPU. Weights stay in the sibling SkinnedMesh, which
 * setting a weight or Awake() adds when missing, while reading a weight or drawing only looks for
 * it. drawMesh() returns the source mesh itself until some weight is nonzero, then a private copy
 * that it keeps between calls.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/animation/SkinnedMesh.h"
#include "engine/core/SceneObject.h"

namespace engine {

void SkinnedMeshRenderer::reflect(Reflector<SkinnedMeshRenderer>& r) {
    r.base<MeshRenderer>();
}

SkinnedMesh& SkinnedMeshRenderer::weights() {
    SkinnedMesh* s = GetComponent<SkinnedMesh>();
    if (!s) s = gameObject().AddComponent<SkinnedMesh>();
    return *s;
}

void SkinnedMeshRenderer::Awake() {
    if (mesh && !mesh->blendShapes.empty()) {
        std::vector<std::string> names;
        for (auto& b : mesh->blendShapes) names.push_back(b.name);
        weights().setShapeNames(std::move(names));
    }
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) { weights().SetBlendShapeWeight(index, weight); }

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    SkinnedMesh* s = GetComponent<SkinnedMesh>();
    return s ? s->GetBlendShapeWeight(index) : 0.f;
}

int SkinnedMeshRenderer::blendShapeCount() const { return mesh ? int(mesh->blendShapes.size()) : 0; }

Mesh* SkinnedMeshRenderer::drawMesh() {
    Mesh* src = mesh.get();
    if (!src || src->blendShapes.empty()) return src;
    SkinnedMesh* s = GetComponent<SkinnedMesh>();
    if (!s) return src;
    const std::vector<float>& w = s->weights;
    bool any = false;
    for (size_t i = 0; i < src->blendShapes.size() && i < w.size(); ++i) any |= w[i] != 0;
    if (!any) return src;
    // The copy is reused only while the source pointer, its version and the whole weight list
    // match those of the last bake.
    if (baked_ && bakedFrom_ == src && bakedVersion_ == src->version() && bakedWeights_ == w) return baked_.get();
    if (!baked_) baked_ = std::make_shared<Mesh>();
    *baked_ = *src;
    baked_->blendShapes.clear();
    for (size_t k = 0; k < src->blendShapes.size() && k < w.size(); ++k) {
        // A weight of 50 gives f = 0.5, so a delta of 0.2 moves the vertex by 0.1. Shapes add up,
        // and nothing is clamped here.
        float f = w[k] / 100.f;
        if (f == 0) continue;
        const BlendShape& b = src->blendShapes[k];
        for (size_t i = 0; i < baked_->vertices.size(); ++i) {
            // Delta lists may be shorter than the vertex list; vertices past their end keep their
            // values.
            if (i < b.deltaPositions.size()) baked_->vertices[i].position += b.deltaPositions[i] * f;
            if (i < b.deltaNormals.size()) baked_->vertices[i].normal += b.deltaNormals[i] * f;
        }
    }
    // Adding deltas changes the normals' length, so they are rescaled once after all shapes are
    // in.
    for (auto& v : baked_->vertices) v.normal = glm::normalize(v.normal);
    baked_->markChanged();
    bakedFrom_ = src;
    bakedVersion_ = src->version();
    bakedWeights_ = w;
    return baked_.get();
}

}  // namespace engine
