/*
 * Answers requests from tables that a test fills beforehand: statics by their joined name, fields
 * and methods by object id. Requests are recorded before the lookup, so failed ones are kept as
 * well. Releasing an object only raises a counter, so it still answers afterwards and a test can
 * compare the count with what it handed out.
 */
#include "sdk/nativebridge/ScriptedNativeBridge.h"

#include "engine/core/Log.h"

int ScriptedNativeBridge::addObject() {
    int id = nextId_++;
    // The bare lookup inserts an empty entry, which makes the object live before it has any field
    // or method.
    objects_[id];
    return id;
}

void ScriptedNativeBridge::setStatic(const std::string& className, const std::string& field, NativeValue v) {
    statics_[className + "." + field] = std::move(v);
}

// Setting a field or method on an unknown id creates that object, and setting it again replaces
// the earlier one.
void ScriptedNativeBridge::setField(int object, const std::string& field, NativeValue v) {
    objects_[object].fields[field] = std::move(v);
}

void ScriptedNativeBridge::setMethod(int object, const std::string& method, Method m) {
    objects_[object].methods[method] = std::move(m);
}

NativeValue ScriptedNativeBridge::fail(const std::string& msg) {
    engine::Log::error("native bridge: " + msg);
    return {};
}

NativeValue ScriptedNativeBridge::getStatic(const std::string& className, const std::string& field) {
    calls.push_back("static " + className + "." + field);
    auto it = statics_.find(className + "." + field);
    return it == statics_.end() ? fail("no static field " + className + "." + field) : it->second;
}

// The recorded line holds only the method name; the arguments go to the test's function, which
// must check them itself.
NativeValue ScriptedNativeBridge::call(int object, const std::string& method, const std::vector<NativeValue>& args) {
    calls.push_back("call #" + std::to_string(object) + " " + method);
    auto o = objects_.find(object);
    if (o == objects_.end()) return fail("object #" + std::to_string(object) + " is not live");
    auto m = o->second.methods.find(method);
    if (m == o->second.methods.end()) return fail("object #" + std::to_string(object) + " has no method " + method);
    return m->second(args);
}

NativeValue ScriptedNativeBridge::getField(int object, const std::string& field) {
    calls.push_back("field #" + std::to_string(object) + " " + field);
    auto o = objects_.find(object);
    if (o == objects_.end()) return fail("object #" + std::to_string(object) + " is not live");
    auto f = o->second.fields.find(field);
    return f == o->second.fields.end() ? fail("object #" + std::to_string(object) + " has no field " + field) : f->second;
}
