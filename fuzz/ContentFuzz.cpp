// A scene document through the content loader, as --check-content reads it.
#include "engine/content/Content.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    auto& e = fuzz::quietEngine();
    if (!fuzz::document(data, size, doc)) return 0;
    engine::ContentLoader::checkScene(e, doc, "fuzz.json");
    return 0;
}
