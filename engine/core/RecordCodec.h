#pragma once
// Reads and writes any reflected plain record (settings sections, device
// rules, animation and sound descriptions) from its `reflect` declaration:
// members in declaration order, type and range checks from the field
// codecs, errors naming file, path and field.
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class RecordCodec {
public:
    // Sets the fields present in `j`; an unknown member or a bad value is an
    // error through ctx (file, path, dotted field) and keeps that field's value.
    static void read(const TypeInfo& t, void* self, const nlohmann::json& j, LoadContext& ctx);
    // Every declared field, base type first, nested records in declaration order.
    static nlohmann::ordered_json write(const TypeInfo& t, const void* self);

    // Reads into r; returns the error lines ("<where>: <field>: <message>"),
    // empty when every member was read.
    template <class R>
    static std::vector<std::string> read(R& r, const nlohmann::json& j, const std::string& where) {
        std::vector<std::string> errors;
        LoadContext ctx = collecting(where, errors);
        read(typeOf<R>(), &r, j, ctx);
        return errors;
    }
    // The same for readers that stop at the first problem: false with `error` set.
    template <class R>
    static bool readAll(R& r, const nlohmann::json& j, std::string& error) {
        auto problems = read(r, j, "");
        if (!problems.empty()) error = problems.front();
        return problems.empty();
    }
    // The same for settings sections, which never stop a run: each problem
    // is logged as an error ("<where>: <field>: <message>; kept its value"),
    // a null section reads nothing. Returns how many were logged.
    static int readLogged(const TypeInfo& t, void* self, const nlohmann::json& j, const std::string& where);
    template <class R>
    static int readLogged(R& r, const nlohmann::json& j, const std::string& where) {
        return readLogged(typeOf<R>(), &r, j, where);
    }
    template <class R>
    static nlohmann::ordered_json write(const R& r) {
        return write(typeOf<R>(), &r);
    }

    // A context whose errors become lines "<where>: <field>: <message>" in `out`.
    static LoadContext collecting(const std::string& where, std::vector<std::string>& out);
};

}  // namespace engine
