/*
 * Reads and writes reflected records through the detail functions, and turns read errors into text
 * lines. collecting builds the context that gathers those lines; readLogged reads with it, then
 * logs what was gathered.
 */
#include "engine/core/RecordCodec.h"

#include "engine/core/Log.h"

namespace engine {

void RecordCodec::read(const TypeInfo& t, void* self, const nlohmann::json& j, LoadContext& ctx) {
    detail::loadRecord(t, self, j, ctx);
}

int RecordCodec::readLogged(const TypeInfo& t, void* self, const nlohmann::json& j, const std::string& where) {
    if (j.is_null()) return 0;
    std::vector<std::string> problems;
    LoadContext ctx = collecting(where, problems);
    read(t, self, j, ctx);
    for (auto& line : problems) Log::error(line + "; kept its value");
    return int(problems.size());
}

nlohmann::ordered_json RecordCodec::write(const TypeInfo& t, const void* self) {
    nlohmann::ordered_json j;
    detail::writeRecord(t, self, j);
    return j;
}

// The context keeps a reference to out, which must outlive it, but its own copies of where. With
// where "audio" and field "volume", a line starts "audio: volume: ".
LoadContext RecordCodec::collecting(const std::string& where, std::vector<std::string>& out) {
    LoadContext ctx;
    ctx.file = where;
    ctx.onError = [&out](const LoadContext& at, const std::string& msg) {
        std::string line = at.file;
        if (!at.objectPath.empty()) line += ": " + at.objectPath;
        if (!at.field.empty()) line += (line.empty() ? "" : ": ") + at.field;
        out.push_back(line + ": " + msg);
    };
    // Records read this way hold no object references.
    ctx.resolvePath = [&out, where](const std::string& path, const std::function<void(SceneObject*)>&) {
        // Goes straight into out, not through ctx.error, so it is missing from the context's error
        // count.
        out.push_back(where + ": object paths (\"" + path + "\") are not allowed here");
    };
    return ctx;
}

}  // namespace engine
