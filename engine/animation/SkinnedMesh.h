#pragma once
// Blend-shape weights of a body mesh, as data: game code and clips write
// them, the renderer on the same object reads them (by index, in the order
// of the mesh's blend shapes) and applies version() changes. Weights are in
// 0..100 like the usual editors show them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class SkinnedMesh : public Component {
public:
    static void reflect(Reflector<SkinnedMesh>& r);

    // Shape names, set by the renderer from its mesh (or in content).
    std::vector<std::string> shapeNames;
    // Current weights by shape index (content may give starting values).
    std::vector<float> weights;

    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // -1 when the name is unknown.
    int GetBlendShapeIndex(std::string_view name) const;
    int blendShapeCount() const;
    void setShapeNames(std::vector<std::string> names);

    // Bumped on every weight change.
    uint64_t version() const { return version_; }

private:
    uint64_t version_ = 1;
};

}  // namespace engine
