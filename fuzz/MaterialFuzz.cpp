// A material document.
#include "engine/render/Material.h"
#include "fuzz/FuzzSupport.h"

// Feeds a parsed document to the material reader and requires that a refusal comes with an error
// text; unparsable input is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    nlohmann::json doc;
    if (!fuzz::document(data, size, doc)) return 0;
    std::string error;
    if (!engine::Material::fromJson(doc, "fuzz.json", error) && error.empty()) fuzz::fail("a refused material without an error");
    return 0;
}
