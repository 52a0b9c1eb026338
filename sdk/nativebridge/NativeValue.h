#pragma once
// A value crossing the native bridge: nothing, an integer, a boolean, a
// text or a platform object (by the bridge's object id).
#include <string>

struct NativeValue {
    enum class Kind { None, Int, Bool, String, Object };
    Kind kind = Kind::None;
    long long i = 0;
    bool b = false;
    std::string s;
    int object = 0;  // bridge object id; 0 is none

    static NativeValue none() { return {}; }
    static NativeValue ofInt(long long v) {
        NativeValue x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static NativeValue ofBool(bool v) {
        NativeValue x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static NativeValue ofString(std::string v) {
        NativeValue x;
        x.kind = Kind::String;
        x.s = std::move(v);
        return x;
    }
    static NativeValue ofObject(int id) {
        NativeValue x;
        x.kind = id ? Kind::Object : Kind::None;
        x.object = id;
        return x;
    }
    // For messages: "int 3", "string \"a\"", "object #2", "none".
    std::string describe() const;
};
