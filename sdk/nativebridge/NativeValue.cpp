/*
 * Renders a value with its kind in front, so that in logs the integer 1 and the text "1" differ.
 */
#include "sdk/nativebridge/NativeValue.h"

std::string NativeValue::describe() const {
    switch (kind) {
        case Kind::None: return "none";
        case Kind::Int: return "int " + std::to_string(i);
        case Kind::Bool: return b ? "bool true" : "bool false";
        case Kind::String: return "string \"" + s + "\"";
        case Kind::Object: return "object #" + std::to_string(object);
    }
    // Reached only if `kind` holds a value outside the enum.
    return "none";
}
