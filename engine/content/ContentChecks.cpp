/*
 * Keeps one process-wide list of named check functions and runs each over an object tree, printing
 * the lines they append to stderr.
 */
#include "engine/content/ContentChecks.h"

#include <cstdio>

namespace engine {

namespace {
std::vector<std::pair<std::string, ContentChecks::Check>>& checks() {
    static std::vector<std::pair<std::string, ContentChecks::Check>> c;
    return c;
}
}  // namespace

void ContentChecks::add(const std::string& name, Check c) {
    for (auto& [n, check] : checks())
        if (n == name) {
            // A replaced check keeps its place in the list, so the running order does not change.
            check = std::move(c);
            return;
        }
    checks().emplace_back(name, std::move(c));
}

size_t ContentChecks::report(const SceneObject& root, const std::string& file) {
    std::vector<std::string> warnings;
    for (auto& [name, check] : checks()) check(root, warnings);
    for (auto& w : warnings) std::fprintf(stderr, "warning: %s: %s\n", file.c_str(), w.c_str());
    return warnings.size();
}

}  // namespace engine
