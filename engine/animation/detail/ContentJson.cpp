#include "engine/animation/detail/ContentJson.h"

#include <fstream>

#include "engine/core/Engine.h"

namespace engine::detail {

bool readContentJson(std::string_view folder, const std::string& name, std::string_view what,
                     nlohmann::json& doc, std::string& file, std::string& error) {
    Engine* e = Engine::currentOrNull();
    file = (e ? e->contentDir() : std::string()) + "/" + std::string(folder) + "/" + name + ".json";
    std::ifstream in(file);
    if (!in) {
        error = "no " + std::string(what) + " \"" + name + "\" (" + file + " not found)";
        return false;
    }
    try {
        doc = nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& ex) {
        error = file + ": not valid JSON: " + ex.what();
        return false;
    }
    return true;
}

}  // namespace engine::detail
