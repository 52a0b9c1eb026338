/*
 * Holds the parts of the object wrapper that need no template: taking a reference and logging
 * failed requests.
 */
#include "sdk/nativebridge/NativeObject.h"

#include "engine/core/Log.h"

NativeObject::NativeObject(NativeBridge& bridge, int id) {
    // Id 0 leaves `ref_` empty, so a null object releases nothing.
    if (id) ref_ = std::shared_ptr<Held>(new Held{&bridge, id});
}

NativeValue NativeObject::missing(const std::string& what) {
    engine::Log::errorf("native bridge: \"{}\" asked of a null object", what);
    return {};
}

void NativeObject::wrongKind(const std::string& what, const NativeValue& v, const char* wanted) {
    engine::Log::errorf("native bridge: \"{}\" gave {}, expected {}", what, v.describe(), wanted);
}
