#pragma once
// A platform class by its full name, for its static fields:
//   NativeClass(NativeBridge::kPlayerClass).GetStatic<NativeObject>("currentActivity")
#include <string>

#include "sdk/nativebridge/NativeObject.h"

class NativeClass {
public:
    explicit NativeClass(std::string name, NativeBridge* bridge = nullptr);
    const std::string& name() const { return name_; }

    template <class R>
    R GetStatic(const std::string& field) const {
        return NativeObject::as<R>(&bridge_, bridge_.getStatic(name_, field), name_ + "." + field);
    }

private:
    std::string name_;
    NativeBridge& bridge_;
};
