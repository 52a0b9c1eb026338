/*
 * Builds the path of a named content file, checks that it exists and reads it as JSON; `file` is
 * set even on failure.
 */
#include "engine/animation/detail/ContentJson.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"

namespace engine::detail {

bool readContentJson(std::string_view folder, const std::string& name, std::string_view what,
                     nlohmann::json& doc, std::string& file, std::string& error) {
    Engine* e = Engine::currentOrNull();
    file = (e ? e->contentDir() : std::string()) + "/" + std::string(folder) + "/" + name + ".json";
    // With an error code, a failed check does not throw and counts as not found.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "no " + std::string(what) + " \"" + name + "\" (" + file + " not found)";
        return false;
    }
    return JsonDocument::readFile(file, doc, error);
}

}  // namespace engine::detail
