#include "engine/core/JsonDocument.h"

#include <filesystem>

#include "engine/core/SafeFile.h"

namespace engine {

namespace {
struct TooDeep {};
using Event = nlohmann::json::parse_event_t;

bool opens(Event e) { return e == Event::object_start || e == Event::array_start; }

// The parse itself keeps its own stack; stopping (or cutting) at the limit
// means no later recursive walk (dump, copy, build) meets a deeper tree.
bool parseWith(std::string_view text, nlohmann::json& out, std::string& error, const nlohmann::json::parser_callback_t& cb) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), cb, true, true);
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels";
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const std::exception& e) {
        error = std::string("cannot be read: ") + e.what();
    }
    out = nullptr;
    return false;
}

// Writes at most about max characters of v's JSON text; stops early, so
// its own recursion goes no deeper than max either.
bool briefInto(const nlohmann::json& v, std::string& out, size_t max) {
    if (out.size() > max) return false;
    if (v.is_object() || v.is_array()) {
        out += v.is_object() ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            if (v.is_object()) out += nlohmann::json(it.key()).dump() + ": ";
            if (!briefInto(*it, out, max)) return false;
        }
        out += v.is_object() ? '}' : ']';
    } else {
        out += v.dump();
    }
    return out.size() <= max;
}
}  // namespace

bool JsonDocument::parse(std::string_view text, nlohmann::json& out, std::string& error) {
    return parseWith(text, out, error, [](int depth, Event event, nlohmann::json&) {
        if (depth >= kMaxDepth && opens(event)) throw TooDeep{};
        return true;
    });
}

bool JsonDocument::parse(std::string_view text, nlohmann::json& out, std::string& error, std::vector<std::string>& dropped) {
    std::string keys[3];  // the member being read at depths 1 and 2
    std::vector<std::string> cut;
    bool ok = parseWith(text, out, error, [&](int depth, Event event, nlohmann::json& parsed) {
        if (event == Event::key && depth >= 1 && depth <= 2) {
            keys[depth] = parsed.get<std::string>();
            if (depth == 1) keys[2].clear();
        }
        if (depth < kMaxDepth || !opens(event)) return true;
        // Discarded, not built: the rest of the text is still read.
        std::string path = keys[1].empty() ? "" : keys[2].empty() ? keys[1] : keys[1] + "/" + keys[2];
        if (path.empty()) throw TooDeep{};
        if (cut.empty() || cut.back() != path) cut.push_back(path);
        return false;
    });
    if (!ok) return false;
    for (const std::string& path : cut) {
        size_t slash = path.find('/');
        if (!out.is_object()) continue;
        if (slash == std::string::npos) out.erase(path);
        else if (auto it = out.find(path.substr(0, slash)); it != out.end() && it->is_object()) it->erase(path.substr(slash + 1));
        dropped.push_back(path);
    }
    return true;
}

std::string JsonDocument::brief(const nlohmann::json& value, size_t max) {
    std::string out;
    if (briefInto(value, out, max) && out.size() <= max) return out;
    // Cut on a character boundary: the text stays valid UTF-8.
    size_t end = std::min(out.size(), max);
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    return out.substr(0, end) + "...";
}

bool JsonDocument::isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool JsonDocument::readText(const std::string& path, std::string& out, std::string& error) {
    // A FIFO or device is refused without blocking; a link loop is named.
    return SafeFile::readText(path, SafeFile::Links::Follow, out, error);
}

bool JsonDocument::readFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!readText(path, text, error)) return false;
    if (parse(text, out, error)) return true;
    // parse knows no file name, so the path is added here; readText has already put it in its own
    // errors.
    error = path + ": " + error;
    return false;
}

}  // namespace engine
