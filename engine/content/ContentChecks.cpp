/*
 * Keeps one process-wide list of checks, runs them in the order added and prints their warnings.
 */
#include "engine/content/ContentChecks.h"

#include <cstdio>

namespace engine {

namespace {
// Built on first use, so add() also works from static initializers in other source files.
std::vector<ContentChecks::Check>& checks() {
    static std::vector<ContentChecks::Check> c;
    return c;
}
}  // namespace

void ContentChecks::add(Check c) { checks().push_back(std::move(c)); }

size_t ContentChecks::report(const SceneObject& root, const std::string& file) {
    std::vector<std::string> warnings;
    for (auto& c : checks()) c(root, warnings);
    for (auto& w : warnings) std::fprintf(stderr, "warning: %s: %s\n", file.c_str(), w.c_str());
    return warnings.size();
}

}  // namespace engine
