// The engine's settings sections: physics and a scene's render settings.
#include "engine/core/RecordCodec.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/RenderSettings.h"
#include "fuzz/FuzzSupport.h"

// Reads one document into physics settings, whose iteration count and vertical gravity are then
// checked, and into render settings, which only have to be read without failing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    nlohmann::json doc;
    if (!fuzz::document(data, size, doc)) return 0;
    // Without a "physics" key the whole document serves as the section.
    const nlohmann::json& physics = doc.is_object() && doc.contains("physics") ? doc["physics"] : doc;
    engine::PhysicsSettings p = engine::PhysicsSettings::fromJson(physics, "fuzz.physics");
    if (!(p.solverIterations >= 1) || !std::isfinite(p.gravity.y)) fuzz::fail("physics settings out of their range");
    engine::RenderSettingsData r;
    engine::RecordCodec::read(r, doc.is_object() && doc.contains("render") ? doc["render"] : doc, "fuzz.render");
    return 0;
}
