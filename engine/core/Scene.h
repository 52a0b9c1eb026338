#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class SceneObject;

// A loaded scene: its root objects and the settings its document carries
// ("settings": {"physics": {...}, "render": {...}}) for modules to read.
class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isPersistent() const { return persistent_; }
    std::vector<SceneObject*> rootObjects() const;
    const nlohmann::json& settings() const { return settings_; }

private:
    friend class Engine;
    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    nlohmann::json settings_ = nlohmann::json::object();
    std::vector<SceneObject*> roots_;
};

}  // namespace engine
