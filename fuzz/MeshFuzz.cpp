// A mesh file in the OBJ text form.
#include "engine/render/Mesh.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto m = engine::Mesh::parseObj(fuzz::text(data, size), error);
    if (!m && error.empty()) fuzz::fail("a refused mesh without an error");
    return 0;
}
