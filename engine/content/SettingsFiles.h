#pragma once
// The shipped service settings: <content>/settings/<section>.json, one
// object per service. Read the same way by the checker and by the game.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"

namespace engine {

class SettingsFiles {
public:
    // Sets out[section] for each file; false with one error per file that
    // is empty, not JSON, not an object, a folder or a link loop.
    static bool read(const std::string& contentDir, nlohmann::json& out, std::vector<ContentError>& errors);
};

}  // namespace engine
