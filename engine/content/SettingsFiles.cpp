/*
 * Reads each .json file directly in the settings folder into the member of out named by its stem.
 * Files are sorted first, so errors come in a steady order, and a bad file does not stop the rest.
 */
#include "engine/content/SettingsFiles.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/JsonDocument.h"

namespace fs = std::filesystem;

namespace engine {

bool SettingsFiles::read(const std::string& contentDir, nlohmann::json& out, std::vector<ContentError>& errors) {
    if (!out.is_object()) out = nlohmann::json::object();
    size_t before = errors.size();
    std::error_code ec;
    fs::path dir = fs::path(contentDir) / "settings";
    std::vector<fs::path> files;
    // A missing settings folder is not an error: no file is read and the result is true.
    if (std::error_code none; fs::is_directory(dir, none))
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) errors.push_back({dir.string(), "", "", "cannot be listed: " + ec.message()});
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::string path = f.string(), error;
        nlohmann::json& section = out[f.stem().string()];
        // Depth-limited: a settings file nested too deep is refused before anything walks it.
        if (!JsonDocument::readFile(path, section, error)) {
            // The path is cut from the message because ContentError holds it in its own field.
            if (error.rfind(path + ": ", 0) == 0) error = error.substr(path.size() + 2);
            errors.push_back({path, "", "", error});
        } else if (!section.is_object()) {
            errors.push_back({path, "", "", "expected an object of settings, got " + JsonDocument::brief(section)});
        }
    }
    // The caller's list may already hold errors, so only growth counts as failure.
    return errors.size() == before;
}

}  // namespace engine
