/*
 * Translates layer names to indices and back through the current engine's physics world, and
 * builds bit masks from names.
 */
#include "engine/physics/LayerMask.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

int LayerMask::NameToLayer(std::string_view name) {
    return Engine::current().service<PhysicsWorld>().impl().layerByName(name);
}

std::string LayerMask::LayerToName(int layer) { return Engine::current().service<PhysicsWorld>().impl().layerName(layer); }

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        // Unknown names are warned about and skipped; layers 0 and 6 give 1 | 64 = 65, an empty
        // list gives 0.
        int l = NameToLayer(n);
        if (l < 0) Log::warningf("LayerMask: no layer named \"{}\"", n);
        else m |= 1u << l;
    }
    return int(m);
}

}  // namespace engine
