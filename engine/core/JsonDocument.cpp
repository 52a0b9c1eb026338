/*
 * Turns files and text into JSON values, reporting failures as an error text and a false result.
 * readFile chains readText and parse, so a missing path or a folder is caught before the parser
 * sees anything.
 */
#include "engine/core/JsonDocument.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
struct TooDeep {};
}  // namespace

bool JsonDocument::parse(std::string_view text, nlohmann::json& out, std::string& error) {
    // The parser itself keeps its own stack; the callback stops it at the
    // limit so that no later recursive walk (dump, copy, build) meets a
    // deeper tree.
    auto limit = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // depth counts the enclosing containers from 0, so 256 nested arrays pass (depth 0 to 255)
        // and the 257th is refused.
        if (depth >= kMaxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                   event == nlohmann::json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        // The last two arguments let the parser throw and make it ignore comments.
        out = nlohmann::json::parse(text.begin(), text.end(), limit, true, true);
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const std::exception& e) {
        error = std::string("cannot be read: ") + e.what();
    }
    // A failed parse leaves a null value, not a partial tree.
    out = nullptr;
    return false;
}

bool JsonDocument::isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool JsonDocument::readText(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = path + ": not found";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = path + ": is a folder, not a document";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it is accepted and gives an empty
    // string.
    if (!in || in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    out = text.str();
    return true;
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
