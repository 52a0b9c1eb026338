#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Layer names and masks. Layers 0..31; names come from the engine settings
// section "physics": {"layers": {"6": "Hazard"}}; layers 0, 1, 2, 4, 5 have
// their usual names ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI").
class LayerMask {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);      // "" when unnamed
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
