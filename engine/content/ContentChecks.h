#pragma once
// Checks that upper layers add to --check-content (the UI's stretched-sprite
// warning, say): each sees every object tree the check builds and names what
// looks wrong. Warnings go to stderr and never fail the check.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class ContentChecks {
public:
    // Appends "object path: component: message" lines for one tree.
    using Check = std::function<void(const SceneObject& root, std::vector<std::string>& warnings)>;
    // Under a name: adding the same name again replaces it, so a module
    // registered twice warns once.
    static void add(const std::string& name, Check c);
    // Runs every check on a tree built from `file`; returns how many warned.
    static size_t report(const SceneObject& root, const std::string& file);
};

}  // namespace engine
