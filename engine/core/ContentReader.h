#pragma once
// How the engine turns content documents into objects without knowing their
// format: the reader module (engine/content) installs a factory from its
// registration function, and scene and template loads make one reader per
// document.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;
class SceneObject;

class ContentReader {
public:
    virtual ~ContentReader() = default;
    // The document in `file`; null json, with the error kept, when it cannot be read.
    virtual nlohmann::json readFile(const std::string& file) = 0;
    // A scene document's root objects, built outside every scene and not yet awake.
    virtual std::vector<SceneObject*> buildScene(const nlohmann::json& doc, const std::string& file) = 0;
    // One template document, built inactive as a prototype; null on failure.
    virtual SceneObject* buildTemplate(const nlohmann::json& doc, const std::string& file) = 0;
    // Every error so far, one line each ("file: path: field: message").
    virtual std::vector<std::string> errorLines() const = 0;
    bool ok() const { return errorLines().empty(); }

    using Factory = std::unique_ptr<ContentReader> (*)(Engine&);
    // Called by the reader module's registration (again: the same factory).
    static void install(Factory f);
    // A fresh reader, or null (logged by the caller) when none is installed.
    static std::unique_ptr<ContentReader> make(Engine& e);
};

}  // namespace engine
