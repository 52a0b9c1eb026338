/*
 * Stores blend-shape weights by index and counts changes in version_, so a reader can tell when to
 * apply them again. Names are optional: they give the index limit and the lookup by name, and
 * setShapeNames may supply them after weights have been written.
 */
#include "engine/animation/SkinnedMesh.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Without shape names (no mesh bound yet) any index up to this is kept.
constexpr int kMaxUnnamedShapes = 64;
}  // namespace

void SkinnedMesh::reflect(Reflector<SkinnedMesh>& r) {
    r.field("shapeNames", &SkinnedMesh::shapeNames).field("weights", &SkinnedMesh::weights);
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
    int limit = shapeNames.empty() ? kMaxUnnamedShapes : int(shapeNames.size());
    if (index < 0 || index >= limit) {
        Log::warningf("SkinnedMesh.SetBlendShapeWeight: no blend shape {} ({} shapes) ({})", index,
                      shapeNames.empty() ? std::string("unnamed") : std::to_string(shapeNames.size()), path());
        return;
    }
    if (size_t(index) >= weights.size()) weights.resize(size_t(index) + 1, 0.f);
    // An unchanged weight leaves version_ alone, so writing the same value every frame causes no
    // new work for readers.
    if (weights[size_t(index)] == weight) return;
    weights[size_t(index)] = weight;
    ++version_;
}

float SkinnedMesh::GetBlendShapeWeight(int index) const {
    return index >= 0 && size_t(index) < weights.size() ? weights[size_t(index)] : 0.f;
}

int SkinnedMesh::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < shapeNames.size(); ++i)
        if (shapeNames[i] == name) return int(i);
    return -1;
}

int SkinnedMesh::blendShapeCount() const {
    return shapeNames.empty() ? int(weights.size()) : int(shapeNames.size());
}

void SkinnedMesh::setShapeNames(std::vector<std::string> names) {
    shapeNames = std::move(names);
    // Only grows: weights written before the names were known keep their values, and new shapes
    // start at 0.
    if (weights.size() < shapeNames.size()) weights.resize(shapeNames.size(), 0.f);
    ++version_;
}

}  // namespace engine
