#pragma once
// The scenes the game plays, in order: <content>/build.json {"scenes": [...]}.
// Read the same way by the checker and by the game before its first frame,
// so whatever the checker passes the game can start.
#include <string>
#include <vector>

#include "engine/content/Content.h"

namespace engine {

class BuildList {
public:
    static constexpr const char* kFileName = "build.json";
    // The scene names; false with errors naming build.json: the file is
    // missing, empty or not JSON, has no non-empty "scenes" list of names,
    // names a scene with no scenes/<name>.json, or names one twice.
    static bool read(const std::string& contentDir, std::vector<std::string>& scenes, std::vector<ContentError>& errors);
};

}  // namespace engine
