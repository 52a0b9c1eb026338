#pragma once
// Test double of the native bridge: objects, static fields and methods are
// whatever the test declares; anything else answers none (logged), as a
// platform exception would. Every request is kept in `calls`.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/nativebridge/NativeBridge.h"

class ScriptedNativeBridge : public NativeBridge {
public:
    using Method = std::function<NativeValue(const std::vector<NativeValue>& args)>;

    // A new object; its id is what methods and fields return to hand it out.
    int addObject();
    void setStatic(const std::string& className, const std::string& field, NativeValue v);
    void setField(int object, const std::string& field, NativeValue v);
    void setMethod(int object, const std::string& method, Method m);

    NativeValue getStatic(const std::string& className, const std::string& field) override;
    NativeValue call(int object, const std::string& method, const std::vector<NativeValue>& args) override;
    NativeValue getField(int object, const std::string& field) override;
    void release(int object) override { ++released; (void)object; }

    std::vector<std::string> calls;
    int released = 0;

private:
    struct Obj {
        std::map<std::string, NativeValue> fields;
        std::map<std::string, Method> methods;
    };
    NativeValue fail(const std::string& msg);
    std::map<std::string, NativeValue> statics_;
    std::map<int, Obj> objects_;
    int nextId_ = 1;
};
