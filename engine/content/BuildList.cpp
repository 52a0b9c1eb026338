/*
 * Reads build.json from the content folder and checks each listed scene name, including that its
 * file can be opened. Faults in the entries are gathered so one run reports them together, and the
 * caller's list is replaced only when none were found.
 */
#include "engine/content/BuildList.h"

#include <unistd.h>

#include <set>

#include "engine/core/JsonDocument.h"
#include "engine/core/SafeFile.h"

namespace engine {

bool BuildList::read(const std::string& contentDir, std::vector<std::string>& scenes, std::vector<ContentError>& errors) {
    std::string path = contentDir + "/" + kFileName;
    // The caller's list may already hold errors from elsewhere, so success is judged by growth,
    // not by emptiness.
    size_t before = errors.size();
    auto fault = [&](const std::string& field, const std::string& message) { errors.push_back({path, "", field, message}); };
    nlohmann::json doc;
    std::string error;
    if (!JsonDocument::readFile(path, doc, error)) {
        // The path is stored in the error's own field; left in the message it would be printed
        // twice.
        if (error.rfind(path + ": ", 0) == 0) error = error.substr(path.size() + 2);
        fault("", error + " (the list of scenes the game plays)");
        return false;
    }
    auto list = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array() || list->empty()) {
        fault("scenes", "expected {\"scenes\": [\"FirstScene\", ...]} with at least one scene");
        return false;
    }
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& s = (*list)[i];
        std::string at = "scenes[" + std::to_string(i) + "]";
        // The name is joined into a path below, so ".." is refused to keep it inside the scenes
        // folder.
        if (!s.is_string() || s.get<std::string>().empty() || s.get<std::string>().find("..") != std::string::npos) {
            fault(at, "expected a scene name, got " + JsonDocument::brief(s));
            continue;
        }
        const std::string& name = s.get_ref<const std::string&>();
        if (!seen.insert(name).second) {
            fault(at, "scene \"" + name + "\" is listed twice");
            continue;
        }
        std::string file = contentDir + "/scenes/" + name + ".json", why;
        // Opened just to prove it can be read, then closed.
        int fd = SafeFile::openRead(file, SafeFile::Links::Follow, why);
        if (fd < 0) fault(at, "scene \"" + name + "\": " + why);
        else ::close(fd);
        names.push_back(name);
    }
    if (errors.size() != before) return false;
    scenes = std::move(names);
    return true;
}

}  // namespace engine
