#pragma once
// Content documents: scenes (a list of root objects) and templates (one
// object tree) in JSON. See README "Content" for the format.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ContentReader.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

struct ContentError {
    std::string file, objectPath, field, message;
    std::string text() const;  // "file: path: field: message"
};

// Installed as the engine's ContentReader when this library loads.
class ContentLoader final : public ContentReader {
public:
    explicit ContentLoader(Engine& e);

    // Builds the objects of a scene document under no parent, without waking
    // them; returns the roots (null entries never). Errors go to errors().
    std::vector<SceneObject*> buildScene(const nlohmann::json& doc, const std::string& file) override;
    // Builds one object tree (a template document) inactive, as a prototype.
    SceneObject* buildTemplate(const nlohmann::json& doc, const std::string& file) override;

    const std::vector<ContentError>& errors() const { return errors_; }
    std::vector<std::string> errorLines() const override;

    // Reads a JSON file; on a parse error records it and returns null json.
    nlohmann::json readFile(const std::string& path) override;
    // Builds a scene document and frees its objects again: every error of
    // the document, nothing left behind; `warnings` runs the upper layers'
    // content checks on each root first.
    static std::vector<ContentError> checkScene(Engine& e, const nlohmann::json& doc, const std::string& file,
                                                bool warnings = false);

private:
    void guarded(const std::string& file, const std::function<void()>& step);

    Engine& engine_;
    std::vector<ContentError> errors_;
    std::string errorText_;
    friend struct ContentBuild;
};

// The asset kind ("material", "clip", "sound", ...) of a file in a content
// folder by its folder ("materials") and extension; null for scenes,
// templates and anything else.
const char* ContentAssetKind(const std::string& folder, const std::string& ext);
// Loads one asset file (under `folder`, the kind's folder) as the checker
// does, or again over the cached one with `reload`; its error, if any, in out.
bool LoadAssetFile(const std::string& kind, const std::string& folder, const std::string& file, bool reload,
                   std::vector<ContentError>& out);

// Loads every scene and template under dir; returns every error found.
std::vector<ContentError> CheckContent(const std::string& dir);

}  // namespace engine
