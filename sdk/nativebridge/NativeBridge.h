#pragma once
// The bridge into the phone's platform side (Java on Android): static fields
// of platform classes, method calls and fields of platform objects. A
// missing class, field or method answers none and logs an error, as a
// platform exception would be reported. Use NativeClass / NativeObject.
#include <string>
#include <vector>

#include "sdk/nativebridge/NativeValue.h"

class NativeBridge {
public:
    // The engine's player class on Android; its "currentActivity" is the running activity.
    static constexpr const char* kPlayerClass = "com.knockabout.engine.Player";

    virtual ~NativeBridge() = default;
    virtual NativeValue getStatic(const std::string& className, const std::string& field) = 0;
    virtual NativeValue call(int object, const std::string& method, const std::vector<NativeValue>& args) = 0;
    virtual NativeValue getField(int object, const std::string& field) = 0;
    // The caller no longer holds the object (a local reference ends).
    virtual void release(int object) = 0;

    // The current engine's bridge (see NativeBridgeHost).
    static NativeBridge& current();
};
